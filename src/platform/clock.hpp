#pragma once
// The system clock as the program sees it: seconds since 1970 and the local
// calendar time. Tests fix it with FixedClock.

#include <cstdint>
#include <ctime>

namespace tql::platform {

struct LocalTime {
    int year = 1970;  // full year, e.g. 2026
    int month = 1;    // 1..12
    int day = 1;      // 1..31
    int weekday = 4;  // 0 = Sunday
    int hour = 0;     // 0..23
    int minute = 0;
    int second = 0;
};

class Clock {
public:
    virtual ~Clock() = default;
    // Seconds since 1 January 1970 00:00 GMT.
    virtual std::int64_t now() const = 0;
    // Local calendar time of now().
    virtual LocalTime local() const = 0;
    // Local calendar time of another moment (seconds since 1970); by default
    // taken as GMT.
    virtual LocalTime localAt(std::int64_t seconds) const;
    // Milliseconds from an arbitrary start, never going back; for waits and repeat timing.
    virtual std::int64_t monotonicMs() const = 0;
};

// The real clock.
class SystemClock final : public Clock {
public:
    std::int64_t now() const override;
    LocalTime local() const override;
    LocalTime localAt(std::int64_t seconds) const override;
    std::int64_t monotonicMs() const override;
};

// A clock that stands still until a test moves it. Its local time is taken as
// GMT, so now() and local() agree whatever the machine's time zone. The weekday
// is worked out from the date (the one given is ignored), and a time out of
// range is carried over (minute 60 is the next hour).
class FixedClock final : public Clock {
public:
    explicit FixedClock(LocalTime t = {2026, 12, 21, 1, 10, 30, 0});
    std::int64_t now() const override { return seconds_; }
    LocalTime local() const override { return local_; }
    std::int64_t monotonicMs() const override { return ms_; }
    // Sets the calendar time; the monotonic time goes on from where it was.
    void set(LocalTime t);
    // Moves both the monotonic and the calendar time on (a negative ms is ignored).
    void advanceMs(std::int64_t ms);

private:
    void setSeconds(std::int64_t seconds);

    LocalTime local_;
    std::int64_t seconds_ = 0;
    std::int64_t ms_ = 0;
    std::int64_t subsecondMs_ = 0;  // calendar milliseconds not yet a whole second
};

}  // namespace tql::platform
