#pragma once
// Fakes of the platform services and a session on the headless terminal, shared
// by the toolkit's and the screens' tests.

#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/clock.hpp"
#include "platform/keyboard.hpp"
#include "platform/memory.hpp"
#include "platform/services.hpp"
#include "platform/tone.hpp"
#include "tui/headless_terminal.hpp"
#include "tui/session.hpp"

namespace tql::testing {

// The platform's fixed clock, with the time of day set on its own: the date
// and the running milliseconds go on as they were.
class FakeClock final : public platform::Clock {
public:
    explicit FakeClock(platform::LocalTime t = {2026, 12, 21, 1, 10, 30, 0}) : clock_(t) {}
    std::int64_t now() const override { return clock_.now(); }
    platform::LocalTime local() const override { return clock_.local(); }
    std::int64_t monotonicMs() const override { return clock_.monotonicMs(); }
    void advanceMs(std::int64_t ms) { clock_.advanceMs(ms); }
    void setTime(int hour, int minute)
    {
        platform::LocalTime t = clock_.local();
        t.hour = hour;
        t.minute = minute;
        t.second = 0;
        clock_.set(t);
    }

private:
    platform::FixedClock clock_;
};

class ToneLog final : public platform::Tone {
public:
    void sound(int hertz, int ticks) override { sounds.emplace_back(hertz, ticks); }
    int count(int hertz) const
    {
        int n = 0;
        for (const auto& s : sounds) n += s.first == hertz;
        return n;
    }
    std::vector<std::pair<int, int>> sounds;
};

// Everything a screen test needs: keys in, frames out, fake services.
struct Session {
    explicit Session(std::string_view script = {}) : term(script), tui(term, services()) {}

    platform::Services services()
    {
        platform::Services s;
        s.clock = &clock;
        s.tone = &tone;
        s.memory = &memory;
        s.keys = &keys;
        return s;
    }
    const tui::Screen& screen() { return term.screen(); }
    std::string row(int r) { return term.row(r); }
    // Text of a screen row from a column, n characters.
    std::string at(int r, int c, int n) { return term.row(r).substr(static_cast<std::size_t>(c), static_cast<std::size_t>(n)); }
    std::uint8_t attr(int r, int c) { return term.attr(r, c); }

    FakeClock clock;
    ToneLog tone;
    platform::FixedMemory memory;
    platform::KeyboardFlags keys;
    tui::HeadlessTerminal term;
    tui::Tui tui;
};

}  // namespace tql::testing
