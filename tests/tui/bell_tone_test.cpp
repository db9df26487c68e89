#include "tui/bell_tone.hpp"

#include <gtest/gtest.h>

#include "tui/headless_terminal.hpp"

namespace tql::tui {
namespace {

class StepClock final : public platform::Clock {
public:
    std::int64_t now() const override { return 0; }
    platform::LocalTime local() const override { return {}; }
    std::int64_t monotonicMs() const override { return ms; }
    std::int64_t ms = 1'000'000;
};

TEST(BellTone, RingsAtMostAFewTimesASecondAndKeepsTheLastTone)
{
    HeadlessTerminal term;
    StepClock clock;
    BellTone tone(term, clock);

    tone.sound(platform::kAlertHz, 1);
    EXPECT_EQ(term.beeps(), 1);
    // A burst within the interval rings no more, but each tone is still recorded.
    for (int i = 0; i < 5; ++i) {
        clock.ms += 40;
        tone.sound(platform::kRefuseHz, 2);
    }
    EXPECT_EQ(term.beeps(), 1);
    EXPECT_EQ(tone.requests(), 6);
    EXPECT_EQ(tone.lastHertz(), platform::kRefuseHz);
    EXPECT_EQ(tone.lastTicks(), 2);

    clock.ms += BellTone::kMinIntervalMs - 200 + 1;  // 250 ms after the first bell
    tone.sound(platform::kAlertHz, 1);
    EXPECT_EQ(term.beeps(), 2);
    EXPECT_EQ(tone.rings(), 2);
    EXPECT_EQ(tone.lastHertz(), platform::kAlertHz);
}

}  // namespace
}  // namespace tql::tui
