/*
 * Holds a duration as a single signed 64-bit tick count, from which the components, totals,
 * arithmetic and comparisons are derived. Whole-number constructors and fractional factories both
 * end in that count, so spans built in different ways compare equal when their ticks match.
 */
#pragma once

#include <compare>
#include <cstdint>

namespace Engine {

// A signed length of time in ticks of 100 ns.
class TimeSpan {
public:
    // One tick is 100 ns, so 10,000 make a millisecond; the units from the minute up build on the
    // second.
    static constexpr std::int64_t TicksPerMillisecond = 10'000;
    static constexpr std::int64_t TicksPerSecond = 10'000'000;
    static constexpr std::int64_t TicksPerMinute = 60 * TicksPerSecond;
    static constexpr std::int64_t TicksPerHour = 60 * TicksPerMinute;
    static constexpr std::int64_t TicksPerDay = 24 * TicksPerHour;

    constexpr TimeSpan() = default;
    constexpr explicit TimeSpan(std::int64_t ticks) : ticks(ticks) {}
    // Components are summed, not range-checked, so (0, 90, 0) is one and a half hours. A fourth
    // argument shifts the meaning: the first is then days.
    TimeSpan(int hours, int minutes, int seconds);
    TimeSpan(int days, int hours, int minutes, int seconds, int milliseconds = 0);

    static constexpr TimeSpan Zero() { return TimeSpan(); }
    static constexpr TimeSpan FromTicks(std::int64_t ticks) { return TimeSpan(ticks); }
    // The value rounded to the nearest tick; NaN or a value beyond the tick range throws
    // std::overflow_error.
    static TimeSpan FromMilliseconds(double milliseconds);
    static TimeSpan FromSeconds(double seconds);
    static TimeSpan FromMinutes(double minutes);
    static TimeSpan FromHours(double hours);
    static TimeSpan FromDays(double days);

    constexpr std::int64_t Ticks() const { return ticks; }
    // Components, each truncated toward zero and carrying the sign of the whole span.
    int Days() const { return static_cast<int>(ticks / TicksPerDay); }
    // Dividing first and then taking the remainder drops the larger units. For -90 minutes,
    // Hours() is -1 and Minutes() is -90 % 60 = -30.
    int Hours() const { return static_cast<int>(ticks / TicksPerHour % 24); }
    int Minutes() const { return static_cast<int>(ticks / TicksPerMinute % 60); }
    int Seconds() const { return static_cast<int>(ticks / TicksPerSecond % 60); }
    int Milliseconds() const { return static_cast<int>(ticks / TicksPerMillisecond % 1000); }

    // The whole span in one unit, fraction included: 90 minutes gives TotalHours() 1.5, whereas
    // Hours() gives 1.
    double TotalDays() const { return static_cast<double>(ticks) / TicksPerDay; }
    double TotalHours() const { return static_cast<double>(ticks) / TicksPerHour; }
    double TotalMinutes() const { return static_cast<double>(ticks) / TicksPerMinute; }
    double TotalSeconds() const { return static_cast<double>(ticks) / TicksPerSecond; }
    double TotalMilliseconds() const { return static_cast<double>(ticks) / TicksPerMillisecond; }

    // The absolute length.
    TimeSpan Duration() const { return TimeSpan(ticks < 0 ? -ticks : ticks); }

    constexpr TimeSpan operator-() const { return TimeSpan(-ticks); }
    constexpr TimeSpan operator+(TimeSpan other) const { return TimeSpan(ticks + other.ticks); }
    constexpr TimeSpan operator-(TimeSpan other) const { return TimeSpan(ticks - other.ticks); }
    // Compares the tick counts, and also supplies equality.
    constexpr auto operator<=>(const TimeSpan&) const = default;

private:
    static TimeSpan FromUnits(double value, double ticksPerUnit);
    std::int64_t ticks = 0;
};

}  // namespace Engine
