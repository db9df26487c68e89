#pragma once
// The PC speaker's tones as the terminal bell. A terminal cannot sound a pitch,
// so every tone rings the bell, but at most a few times a second: a burst of
// refused keys must not turn into a burst of bells. The last tone asked for is
// kept, so that a test can tell the alert tone from the refusal tone.

#include <cstdint>

#include "platform/clock.hpp"
#include "platform/tone.hpp"
#include "tui/terminal.hpp"

namespace tql::tui {

class BellTone final : public platform::Tone {
public:
    static constexpr int kMinIntervalMs = 250;

    BellTone(Terminal& terminal, const platform::Clock& clock, int minIntervalMs = kMinIntervalMs)
        : terminal_(terminal), clock_(clock), minIntervalMs_(minIntervalMs)
    {
    }

    void sound(int hertz, int ticks) override;

    int lastHertz() const { return lastHertz_; }
    int lastTicks() const { return lastTicks_; }
    int requests() const { return requests_; }  // tones asked for
    int rings() const { return rings_; }        // bells actually rung

private:
    Terminal& terminal_;
    const platform::Clock& clock_;
    int minIntervalMs_;
    int lastHertz_ = 0;
    int lastTicks_ = 0;
    int requests_ = 0;
    int rings_ = 0;
    std::int64_t lastRingMs_ = 0;
};

}  // namespace tql::tui
