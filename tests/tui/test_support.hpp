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

// A clock that moves only when told; local time follows the milliseconds.
class FakeClock final : public platform::Clock {
public:
    explicit FakeClock(platform::LocalTime t = {2026, 12, 21, 1, 10, 30, 0})
        : date_(t), startSeconds_(t.hour * 3600 + t.minute * 60 + t.second)
    {
    }
    std::int64_t now() const override { return 1'800'000'000 + ms_ / 1000; }
    platform::LocalTime local() const override
    {
        platform::LocalTime t = date_;
        std::int64_t s = ((startSeconds_ + ms_ / 1000) % 86400 + 86400) % 86400;
        t.hour = static_cast<int>(s / 3600);
        t.minute = static_cast<int>(s / 60 % 60);
        t.second = static_cast<int>(s % 60);
        return t;
    }
    std::int64_t monotonicMs() const override { return ms_; }
    void advanceMs(std::int64_t ms) { ms_ += ms; }
    // The time of day from now on, the milliseconds going on as they were.
    void setTime(int hour, int minute) { startSeconds_ = hour * 3600 + minute * 60 - ms_ / 1000; }

private:
    platform::LocalTime date_;
    std::int64_t startSeconds_;
    std::int64_t ms_ = 0;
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

class FakeMemory final : public platform::Memory {
public:
    std::uint64_t freeKilobytes() const override { return kilobytes; }
    std::uint64_t kilobytes = 512;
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
    FakeMemory memory;
    platform::KeyboardFlags keys;
    tui::HeadlessTerminal term;
    tui::Tui tui;
};

}  // namespace tql::testing
