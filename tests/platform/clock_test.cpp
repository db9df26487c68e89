/*
 * Checks a clock that tests can set and advance, and the real system clock. The fixed clock is set
 * or moved and then printed as one string, so a single comparison covers the date, the weekday and
 * the time. Advancing it moves calendar and monotonic time together, while setting it touches the
 * calendar alone. The system clock is compared with localtime_r.
 */
#include <time.h>

#include <gtest/gtest.h>

#include "platform/clock.hpp"

namespace tql::platform {
namespace {

bool sameTime(const LocalTime& a, const LocalTime& b)
{
    return a.year == b.year && a.month == b.month && a.day == b.day && a.weekday == b.weekday &&
           a.hour == b.hour && a.minute == b.minute && a.second == b.second;
}

std::string show(const LocalTime& t)
{
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d wd%d %02d:%02d:%02d", t.year, t.month, t.day,
                  t.weekday, t.hour, t.minute, t.second);
    return text;
}

TEST(FixedClock, StandsStillAtItsTimeWithTheWeekdayWorkedOut)
{
    FixedClock clock;
    EXPECT_EQ(clock.now(), 1797849000);  // 2026-12-21 10:30:00 GMT
    // The local time equals the GMT time of the number above, so no zone offset is applied.
    // Weekdays count from Sunday as 0, which makes this Monday 1.
    EXPECT_EQ(show(clock.local()), "2026-12-21 wd1 10:30:00");
    EXPECT_EQ(clock.monotonicMs(), 0);

    // Fields out of range are carried upwards: 24:60:00 is 25 hours, so 1 January becomes 01:00 on
    // the 2nd. Each case gives weekday 0, and the shown one has to be worked out from the date.
    struct Case {
        LocalTime set;
        const char* shown;
    } cases[] = {
        {{2026, 12, 31, 0, 23, 59, 59}, "2026-12-31 wd4 23:59:59"},  // weekday given wrong
        {{2024, 2, 29, 0, 12, 0, 0}, "2024-02-29 wd4 12:00:00"},
        {{2026, 13, 1, 0, 0, 0, 0}, "2027-01-01 wd5 00:00:00"},  // carried over
        {{2026, 1, 1, 0, 24, 60, 0}, "2026-01-02 wd5 01:00:00"},
        {{1970, 1, 1, 0, 0, 0, 0}, "1970-01-01 wd4 00:00:00"},
    };
    for (const Case& c : cases) {
        clock.set(c.set);
        EXPECT_EQ(show(clock.local()), c.shown);
    }
}

TEST(FixedClock, AdvancingMovesBothTimesAcrossMidnightAndTheYear)
{
    FixedClock clock({2026, 12, 31, 4, 23, 59, 59});
    const std::int64_t start = clock.now();
    // Milliseconds add up between calls: 600 is short of a second, 1200 passes one and moves now()
    // by exactly 1.
    clock.advanceMs(600);
    EXPECT_EQ(clock.now(), start);
    clock.advanceMs(600);
    EXPECT_EQ(clock.now(), start + 1);
    EXPECT_EQ(show(clock.local()), "2027-01-01 wd5 00:00:00");
    EXPECT_EQ(clock.monotonicMs(), 1200);
    clock.advanceMs(-5000);  // never back
    EXPECT_EQ(clock.monotonicMs(), 1200);
    clock.set({2026, 6, 1, 0, 8, 0, 0});  // the calendar can be set back; the monotonic time cannot
    EXPECT_EQ(clock.monotonicMs(), 1200);
    EXPECT_EQ(clock.local().hour, 8);
}

TEST(SystemClock, LocalTimeMatchesTheSystemAndMonotonicTimeNeverGoesBack)
{
    SystemClock clock;
    std::int64_t before = clock.now();
    LocalTime local = clock.local();
    time_t seconds = static_cast<time_t>(clock.now());
    struct tm tm {};
    ASSERT_TRUE(localtime_r(&seconds, &tm));
    EXPECT_GE(clock.now(), before);
    // The two times are read one after the other. If a second ticks over in between they differ
    // rightly, and the comparison is left out.
    if (tm.tm_sec == local.second) {  // not across a second
        LocalTime expected{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_wday,
                           tm.tm_hour,        tm.tm_min,     tm.tm_sec};
        EXPECT_TRUE(sameTime(local, expected)) << show(local) << " vs " << show(expected);
    }
    std::int64_t a = clock.monotonicMs();
    std::int64_t b = clock.monotonicMs();
    // Equal values are fine, since both calls can fall within one millisecond.
    EXPECT_LE(a, b);
}

}  // namespace
}  // namespace tql::platform
