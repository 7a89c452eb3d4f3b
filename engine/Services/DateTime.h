#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/Services/TimeSpan.h"

namespace Engine {

enum class DateTimeKind { Unspecified = 0, Utc = 1, Local = 2 };

enum class DayOfWeek { Sunday = 0, Monday, Tuesday, Wednesday, Thursday, Friday, Saturday };

// A calendar date and time of day in ticks of 100 ns since 0001-01-01 00:00:00 (proleptic
// Gregorian calendar), up to 9999-12-31 23:59:59.9999999, with a kind saying whether the
// reading is UTC, local wall-clock time or unspecified. Comparisons and differences use the
// ticks only: no zone conversion. Values outside the range throw std::out_of_range.
// Local time comes from the C library (the TZ variable or the system zone).
class DateTime {
public:
    static constexpr std::int64_t MaxTicks = 3'155'378'975'999'999'999;
    static constexpr std::int64_t UnixEpochTicks = 621'355'968'000'000'000;

    DateTime() = default;
    explicit DateTime(std::int64_t ticks, DateTimeKind kind = DateTimeKind::Unspecified);
    DateTime(int year, int month, int day, DateTimeKind kind = DateTimeKind::Unspecified);
    DateTime(int year, int month, int day, int hour, int minute, int second,
             DateTimeKind kind = DateTimeKind::Unspecified);
    DateTime(int year, int month, int day, int hour, int minute, int second, int millisecond,
             DateTimeKind kind = DateTimeKind::Unspecified);

    static DateTime MinValue() { return DateTime(); }
    static DateTime MaxValue() { return DateTime(MaxTicks); }
    static DateTime UtcNow();
    static DateTime Now();    // local wall-clock time
    static DateTime Today();  // local midnight
    static DateTime UnixEpoch() { return DateTime(UnixEpochTicks, DateTimeKind::Utc); }

    // Seconds since 1970-01-01 00:00:00, without zone conversion; the double form is
    // rounded to the nearest tick.
    static DateTime FromUnixSeconds(double seconds, DateTimeKind kind = DateTimeKind::Utc);
    static DateTime FromUnixSeconds(std::int64_t seconds, DateTimeKind kind = DateTimeKind::Utc);
    double ToUnixSeconds() const;
    // Whole seconds, truncated toward zero.
    std::int64_t ToUnixSecondsInt() const;

    static bool IsLeapYear(int year);
    static int DaysInMonth(int year, int month);
    static DateTime SpecifyKind(DateTime value, DateTimeKind kind) {
        return DateTime(value.ticks, kind);
    }

    std::int64_t Ticks() const { return ticks; }
    DateTimeKind Kind() const { return kind; }
    DateTime Date() const;  // midnight of the same day, same kind
    TimeSpan TimeOfDay() const { return TimeSpan(ticks % TimeSpan::TicksPerDay); }
    int Year() const;
    int Month() const;
    int Day() const;
    int Hour() const { return static_cast<int>(ticks / TimeSpan::TicksPerHour % 24); }
    int Minute() const { return static_cast<int>(ticks / TimeSpan::TicksPerMinute % 60); }
    int Second() const { return static_cast<int>(ticks / TimeSpan::TicksPerSecond % 60); }
    int Millisecond() const {
        return static_cast<int>(ticks / TimeSpan::TicksPerMillisecond % 1000);
    }
    Engine::DayOfWeek DayOfWeek() const;
    int DayOfYear() const;  // 1..366

    DateTime Add(TimeSpan span) const { return AddTicks(span.Ticks()); }
    DateTime AddTicks(std::int64_t value) const;
    // Fractional amounts are rounded to the nearest tick.
    DateTime AddMilliseconds(double value) const;
    DateTime AddSeconds(double value) const;
    DateTime AddMinutes(double value) const;
    DateTime AddHours(double value) const;
    DateTime AddDays(double value) const;
    // The day becomes the last of the month when the target month is shorter.
    DateTime AddMonths(int months) const;
    DateTime AddYears(int years) const;

    // UTC and unspecified readings are taken as UTC; local ones stay as they are.
    DateTime ToLocalTime() const;
    // Local and unspecified readings are taken as local wall-clock time; UTC stays.
    DateTime ToUniversalTime() const;
    // The local zone's offset from UTC at this moment (a UTC reading) or wall-clock time
    // (a local or unspecified reading).
    static TimeSpan LocalUtcOffset(DateTime at);
    static TimeSpan CurrentUtcOffset();

    // ISO 8601 as stored in records: "2024-05-01T10:20:30.1234567Z" with trailing zeros of
    // the fraction dropped (no point when it is zero), "Z" for UTC, the local offset
    // ("+02:00") for local, nothing for unspecified.
    std::string ToIsoString() const;
    // Standard forms "O" (seven fraction digits and zone), "s", "u", "d", "D", "t", "T",
    // "f", "F", "g", "G", "M", "Y" or a custom pattern of the invariant culture: d dd ddd
    // dddd, M MM MMM MMMM, y yy yyyy, H HH, h hh, m mm, s ss, f..fffffff, F..FFFFFFF,
    // t tt, K, z zz zzz, ':' and '/', quoted ('..', "..") or escaped (\x) literals.
    std::string ToString(std::string_view format = "G") const;

    // Strict ISO 8601: "yyyy-MM-ddTHH:mm:ss", then optionally "." and 1 to 7 digits, then
    // optionally "Z" (kind Utc) or "+HH:mm"/"-HH:mm" (converted to local time, kind Local);
    // without a zone the kind is Unspecified. Anything else gives nullopt.
    static std::optional<DateTime> ParseIso(std::string_view text);

    bool operator==(const DateTime& other) const { return ticks == other.ticks; }
    std::strong_ordering operator<=>(const DateTime& other) const { return ticks <=> other.ticks; }
    DateTime operator+(TimeSpan span) const { return AddTicks(span.Ticks()); }
    DateTime operator-(TimeSpan span) const { return AddTicks(-span.Ticks()); }
    TimeSpan operator-(const DateTime& other) const { return TimeSpan(ticks - other.ticks); }

private:
    static std::int64_t TicksFromParts(int year, int month, int day, int hour, int minute,
                                       int second, int millisecond);
    static DateTime Clamped(std::int64_t ticks, DateTimeKind kind);
    std::int64_t ticks = 0;
    DateTimeKind kind = DateTimeKind::Unspecified;
};

}  // namespace Engine
