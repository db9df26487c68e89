/*
 * Turns seconds since 1970 into calendar fields and back with integer arithmetic that knows no
 * time zone. The real clock asks the system for local time and falls back on that arithmetic when
 * the conversion fails. The fixed clock keeps a count of seconds: set() works it out from the
 * fields, advanceMs() adds to it, and both go through setSeconds(), which derives the fields again
 * so that the two agree.
 */
#include "platform/clock.hpp"

#include <time.h>

namespace tql::platform {
namespace {

// Days since 1970-01-01 of a proleptic Gregorian date (H. Hinnant's algorithm).
std::int64_t daysFromCivil(std::int64_t y, std::int64_t m, std::int64_t d)
{
    // Years are counted from March, so the leap day comes last; January and February belong to the
    // year before.
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const std::int64_t yoe = y - era * 400;
    const std::int64_t doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

LocalTime civilFromSeconds(std::int64_t seconds)
{
    // Rounds down before 1970 too, so that rest stays within 0..86399: -1 gives day -1 and rest
    // 86399, which is 23:59:59.
    std::int64_t days = seconds >= 0 ? seconds / 86400 : -((-seconds + 86399) / 86400);
    std::int64_t rest = seconds - days * 86400;
    LocalTime t;
    t.hour = static_cast<int>(rest / 3600);
    t.minute = static_cast<int>(rest / 60 % 60);
    t.second = static_cast<int>(rest % 60);
    t.weekday = static_cast<int>(((days % 7) + 11) % 7);  // 1970-01-01 was a Thursday
    const std::int64_t z = days + 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const std::int64_t doe = z - era * 146097;
    // Leap days are taken out before dividing by 365: doe 1460 becomes 1459 and so year 3, whose
    // day 365 is 29 February.
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    t.day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    t.month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    t.year = static_cast<int>(yoe + era * 400 + (t.month <= 2));
    return t;
}

}  // namespace

LocalTime Clock::localAt(std::int64_t seconds) const { return civilFromSeconds(seconds); }

std::int64_t SystemClock::now() const { return static_cast<std::int64_t>(::time(nullptr)); }

LocalTime SystemClock::local() const { return localAt(static_cast<std::int64_t>(::time(nullptr))); }

LocalTime SystemClock::localAt(std::int64_t when) const
{
    time_t seconds = static_cast<time_t>(when);
    struct tm tm {};
    if (!::localtime_r(&seconds, &tm)) return civilFromSeconds(seconds);
    return LocalTime{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_wday,
                     tm.tm_hour,        tm.tm_min,     tm.tm_sec};
}

std::int64_t SystemClock::monotonicMs() const
{
    struct timespec ts {};
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<std::int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1'000'000;
}

FixedClock::FixedClock(LocalTime t) { set(t); }

void FixedClock::set(LocalTime t)
{
    // Months out of range carry into the year before the days are counted.
    std::int64_t monthIndex = static_cast<std::int64_t>(t.year) * 12 + (t.month - 1);
    // Rounds down as well: month 0 of 2026 has index 24311, which gives year 2025 and month 12.
    std::int64_t year = monthIndex >= 0 ? monthIndex / 12 : -((-monthIndex + 11) / 12);
    std::int64_t month = monthIndex - year * 12 + 1;
    std::int64_t days = daysFromCivil(year, month, 1) + (t.day - 1);
    subsecondMs_ = 0;
    setSeconds(days * 86400 + static_cast<std::int64_t>(t.hour) * 3600 +
               static_cast<std::int64_t>(t.minute) * 60 + t.second);
}

void FixedClock::advanceMs(std::int64_t ms)
{
    if (ms <= 0) return;
    ms_ += ms;
    subsecondMs_ += ms;
    std::int64_t whole = subsecondMs_ / 1000;
    // The remainder is kept so that small steps add up: two of 600 ms move the calendar one second
    // and leave 200.
    subsecondMs_ %= 1000;
    if (whole) setSeconds(seconds_ + whole);
}

void FixedClock::setSeconds(std::int64_t seconds)
{
    seconds_ = seconds;
    local_ = civilFromSeconds(seconds);
}

}  // namespace tql::platform
