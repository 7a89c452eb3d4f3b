/*
 * Represents a date as a count of 100-nanosecond ticks since 0001-01-01 plus a kind: UTC, local or
 * unspecified. Calendar fields are worked out from the ticks on demand, and arithmetic makes a new
 * value that keeps the kind. Constructors and the Add methods throw when a result leaves the years
 * 1 to 9999, zone conversions stop at the nearest end instead, and ParseIso returns nothing for
 * bad text. Zone conversion asks the C library for the offset and cuts it to whole minutes, so
 * written dates can be read back unchanged.
 */
#include "engine/Services/DateTime.h"

#include <date/date.h>
#include <fmt/format.h>

#include <array>
#include <chrono>
#include <cmath>
#include <ctime>
#include <stdexcept>

namespace Engine {

namespace {

constexpr std::int64_t TicksPerDay = TimeSpan::TicksPerDay;
constexpr std::int64_t TicksPerSecond = TimeSpan::TicksPerSecond;
// Days from 0001-01-01 to 1970-01-01.
constexpr std::int64_t DaysTo1970 = 719'162;

constexpr std::array<const char*, 12> MonthNames = {
    "January", "February", "March",     "April",   "May",      "June",
    "July",    "August",   "September", "October", "November", "December"};
constexpr std::array<const char*, 7> DayNames = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                                 "Thursday", "Friday", "Saturday"};

// Stored ticks are never negative, so plain division gives whole days. The date library counts
// from 1970, hence the shift: day 719162 becomes 0, which is 1970-01-01.
date::year_month_day CivilDate(std::int64_t ticks) {
    const std::int64_t days = ticks / TicksPerDay;
    return date::year_month_day{date::sys_days{date::days{days - DaysTo1970}}};
}

// C++ division cuts toward zero; this rounds down, for a remainder that keeps the divisor's sign.
// FloorDiv(-5, 12) starts with 0 and is lowered to -1.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
    std::int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) {
        --q;
    }
    return q;
}

void CheckRange(std::int64_t ticks) {
    if (ticks < 0 || ticks > DateTime::MaxTicks) {
        throw std::out_of_range("The date is outside the range 0001-01-01 to 9999-12-31.");
    }
}

// Rounds to the nearest tick, so 1.5 seconds is 15,000,000 ticks. The limit is tested before the
// cast, because casting a double that does not fit is undefined. NaN needs its own test since
// comparisons with it are false.
std::int64_t TicksFromDouble(double value, double ticksPerUnit) {
    const double scaled = std::round(value * ticksPerUnit);
    if (std::isnan(scaled) || std::fabs(scaled) > static_cast<double>(DateTime::MaxTicks)) {
        throw std::out_of_range("The added value is outside the date range.");
    }
    return static_cast<std::int64_t>(scaled);
}

// The local zone's offset as the game uses it everywhere: cut to whole minutes toward zero.
// Written dates carry their offset in whole minutes, so a zone whose historic offset has
// seconds (local mean time, before standard zones) would otherwise move a local date by
// those seconds on every write and read.
TimeSpan WholeMinuteOffset(long seconds) {
    // The division must come before the multiplication: 9017 seconds become 150 minutes and lose
    // 17 seconds, and -9017 becomes -150 minutes.
    return TimeSpan(static_cast<std::int64_t>(seconds) / 60 * TimeSpan::TicksPerMinute);
}

// The sign is taken off first, so hours and minutes are split from a positive number: -90 minutes
// gives "-01:30". Without minutes the rest is dropped, leaving "-01". A zero offset gets a plus
// sign.
std::string OffsetText(TimeSpan offset, bool withMinutes, bool padHours) {
    const std::int64_t totalMinutes = offset.Ticks() / TimeSpan::TicksPerMinute;
    const char sign = totalMinutes < 0 ? '-' : '+';
    const std::int64_t magnitude = totalMinutes < 0 ? -totalMinutes : totalMinutes;
    std::string text(1, sign);
    text += padHours ? fmt::format("{:02}", magnitude / 60) : fmt::format("{}", magnitude / 60);
    if (withMinutes) {
        text += fmt::format(":{:02}", magnitude % 60);
    }
    return text;
}

// An unspecified kind writes no zone at all, and ParseIso turns the missing zone back into that
// kind.
std::string ZoneText(const DateTime& value) {
    switch (value.Kind()) {
        case DateTimeKind::Utc:
            return "Z";
        case DateTimeKind::Local:
            return OffsetText(DateTime::LocalUtcOffset(value), true, true);
        default:
            return {};
    }
}

// Gives the full pattern for a one-letter format, or an empty view for a letter without one. The
// patterns are all longer than one character, so ToString calls itself only once with them. The Z
// of 'u' is quoted text, written whatever the kind and without any conversion.
std::string_view StandardPattern(char c) {
    switch (c) {
        case 'O':
        case 'o':
            return "yyyy'-'MM'-'dd'T'HH':'mm':'ss'.'fffffffK";
        case 's':
            return "yyyy'-'MM'-'dd'T'HH':'mm':'ss";
        case 'u':
            return "yyyy'-'MM'-'dd HH':'mm':'ss'Z'";
        case 'd':
            return "MM/dd/yyyy";
        case 'D':
            return "dddd, dd MMMM yyyy";
        case 't':
            return "HH:mm";
        case 'T':
            return "HH:mm:ss";
        case 'f':
            return "dddd, dd MMMM yyyy HH:mm";
        case 'F':
            return "dddd, dd MMMM yyyy HH:mm:ss";
        case 'g':
            return "MM/dd/yyyy HH:mm";
        case 'G':
            return "MM/dd/yyyy HH:mm:ss";
        case 'M':
        case 'm':
            return "MMMM dd";
        case 'Y':
        case 'y':
            return "yyyy MMMM";
        default:
            return {};
    }
}

// Reads exactly count digits at text[pos].
bool ReadDigits(std::string_view text, std::size_t pos, std::size_t count, int& value) {
    if (pos + count > text.size()) {
        return false;
    }
    // Changed even when a later character fails, so callers must not use the value after a false
    // result.
    value = 0;
    for (std::size_t i = pos; i < pos + count; ++i) {
        if (text[i] < '0' || text[i] > '9') {
            return false;
        }
        value = value * 10 + (text[i] - '0');
    }
    return true;
}

}  // namespace

// The single gate for ready-made tick counts. The constructors that take calendar parts go through
// TicksFromParts, which checks each part instead.
DateTime::DateTime(std::int64_t ticks, DateTimeKind kind) : ticks(ticks), kind(kind) {
    CheckRange(ticks);
}

DateTime::DateTime(int year, int month, int day, DateTimeKind kind)
    : DateTime(year, month, day, 0, 0, 0, 0, kind) {}

DateTime::DateTime(int year, int month, int day, int hour, int minute, int second,
                   DateTimeKind kind)
    : DateTime(year, month, day, hour, minute, second, 0, kind) {}

DateTime::DateTime(int year, int month, int day, int hour, int minute, int second, int millisecond,
                   DateTimeKind kind)
    : ticks(TicksFromParts(year, month, day, hour, minute, second, millisecond)), kind(kind) {}

std::int64_t DateTime::TicksFromParts(int year, int month, int day, int hour, int minute,
                                      int second, int millisecond) {
    // The month is tested before DaysInMonth is called, since that throws its own error for a bad
    // month. A leap second, second 60, is refused.
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 ||
        day > DaysInMonth(year, month) || hour < 0 || hour > 23 || minute < 0 || minute > 59 ||
        second < 0 || second > 59 || millisecond < 0 || millisecond > 999) {
        throw std::out_of_range(
            fmt::format("Invalid date {:04}-{:02}-{:02} {:02}:{:02}:{:02}.{:03}", year, month, day,
                        hour, minute, second, millisecond));
    }
    const date::year_month_day ymd{date::year{year}, date::month{static_cast<unsigned>(month)},
                                   date::day{static_cast<unsigned>(day)}};
    // The library's day count starts at 1970 and is negative before it. Adding the 719162 days
    // moves the start to 0001-01-01, so the sum is never negative for a valid year.
    const std::int64_t days = date::sys_days{ymd}.time_since_epoch().count() + DaysTo1970;
    return days * TicksPerDay + hour * TimeSpan::TicksPerHour + minute * TimeSpan::TicksPerMinute +
           second * TicksPerSecond + millisecond * TimeSpan::TicksPerMillisecond;
}

// Used by the zone conversions, where a shift near either end of the range should not throw:
// 9999-12-31 23:00 UTC in a zone two hours ahead becomes the last possible tick.
DateTime DateTime::Clamped(std::int64_t ticks, DateTimeKind kind) {
    if (ticks < 0) {
        ticks = 0;
    } else if (ticks > MaxTicks) {
        ticks = MaxTicks;
    }
    return DateTime(ticks, kind);
}

DateTime DateTime::UtcNow() {
    using namespace std::chrono;
    const auto sinceEpoch = system_clock::now().time_since_epoch();
    // One ten-millionth of a second is one tick. Anything finer that the clock offers is cut off.
    const std::int64_t hundredNs =
        duration_cast<duration<std::int64_t, std::ratio<1, 10'000'000>>>(sinceEpoch).count();
    return DateTime(UnixEpochTicks + hundredNs, DateTimeKind::Utc);
}

DateTime DateTime::Now() {
    return UtcNow().ToLocalTime();
}

DateTime DateTime::Today() {
    return Now().Date();
}

// Keeps fractions of a second, within the precision of a double. The overload for whole numbers is
// exact.
DateTime DateTime::FromUnixSeconds(double seconds, DateTimeKind kind) {
    return DateTime(UnixEpochTicks + TicksFromDouble(seconds, TicksPerSecond), kind);
}

DateTime DateTime::FromUnixSeconds(std::int64_t seconds, DateTimeKind kind) {
    constexpr std::int64_t limit = MaxTicks / TicksPerSecond;
    // Tested before multiplying so that the product cannot overflow. The constructor then refuses
    // the values that pass here but still fall outside the calendar.
    if (seconds > limit || seconds < -limit) {
        throw std::out_of_range("Unix time is outside the date range.");
    }
    return DateTime(UnixEpochTicks + seconds * TicksPerSecond, kind);
}

double DateTime::ToUnixSeconds() const {
    return static_cast<double>(ticks - UnixEpochTicks) / TicksPerSecond;
}

// Cuts toward zero, so 1.5 seconds before 1970 gives -1, not -2.
std::int64_t DateTime::ToUnixSecondsInt() const {
    return (ticks - UnixEpochTicks) / TicksPerSecond;
}

// The century rule makes 1900 a common year, while the rule of 400 makes 2000 a leap year.
bool DateTime::IsLeapYear(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DateTime::DaysInMonth(int year, int month) {
    static constexpr std::array<int, 12> days = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12) {
        throw std::out_of_range("Month must be between 1 and 12.");
    }
    return month == 2 && IsLeapYear(year) ? 29 : days[static_cast<std::size_t>(month - 1)];
}

// The remainder is the time of day, so taking it off leaves midnight of the same day and kind.
DateTime DateTime::Date() const {
    return DateTime(ticks - ticks % TicksPerDay, kind);
}

int DateTime::Year() const {
    return static_cast<int>(CivilDate(ticks).year());
}

int DateTime::Month() const {
    return static_cast<int>(static_cast<unsigned>(CivilDate(ticks).month()));
}

int DateTime::Day() const {
    return static_cast<int>(static_cast<unsigned>(CivilDate(ticks).day()));
}

// Relies on the enum starting with Sunday as 0, the order DayNames has too. For 1970-01-01,
// (719162 + 1) % 7 is 4, a Thursday.
Engine::DayOfWeek DateTime::DayOfWeek() const {
    // 0001-01-01 was a Monday.
    return static_cast<Engine::DayOfWeek>((ticks / TicksPerDay + 1) % 7);
}

// Counts the days since 1 January of the same year and adds one: 1 February is 31 days later and
// gives 32.
int DateTime::DayOfYear() const {
    return static_cast<int>(ticks / TicksPerDay - DateTime(Year(), 1, 1).ticks / TicksPerDay) + 1;
}

DateTime DateTime::AddTicks(std::int64_t value) const {
    std::int64_t result = 0;
    // Signed overflow is undefined in C++, so it is caught here. A sum that fits in 64 bits but
    // not in the calendar is refused by the constructor.
    if (__builtin_add_overflow(ticks, value, &result)) {
        throw std::out_of_range("The added value is outside the date range.");
    }
    return DateTime(result, kind);
}

// This and the Add methods down to AddDays differ only in the unit: each turns its value into
// rounded ticks and leaves range checks on the sum to AddTicks. Negative values go back in time.
DateTime DateTime::AddMilliseconds(double value) const {
    return AddTicks(TicksFromDouble(value, TimeSpan::TicksPerMillisecond));
}
DateTime DateTime::AddSeconds(double value) const {
    return AddTicks(TicksFromDouble(value, TicksPerSecond));
}
DateTime DateTime::AddMinutes(double value) const {
    return AddTicks(TicksFromDouble(value, TimeSpan::TicksPerMinute));
}
DateTime DateTime::AddHours(double value) const {
    return AddTicks(TicksFromDouble(value, TimeSpan::TicksPerHour));
}
// A day is exactly 24 hours added to the stored reading. For a local date the time of day stays
// the same even when the clocks change in between.
DateTime DateTime::AddDays(double value) const {
    return AddTicks(TicksFromDouble(value, TicksPerDay));
}

DateTime DateTime::AddMonths(int months) const {
    if (months < -120000 || months > 120000) {
        throw std::out_of_range("Months must be between -120000 and 120000.");
    }
    // Counts months from year 0 so that a year change needs no special case. January 2023 plus one
    // month is 2023 * 12 + 0 + 1 = 24277, which splits back into year 2023 and month 2.
    const std::int64_t index = static_cast<std::int64_t>(Year()) * 12 + (Month() - 1) + months;
    // Rounding down keeps the month between 1 and 12 even when a large subtraction makes the index
    // negative; the year check then refuses the result.
    const auto year = static_cast<int>(FloorDiv(index, 12));
    const int month = static_cast<int>(index - static_cast<std::int64_t>(year) * 12) + 1;
    if (year < 1 || year > 9999) {
        throw std::out_of_range("The added months are outside the date range.");
    }
    // A day the new month lacks becomes its last day: 31 January 2023 plus one month is 28
    // February. Going back a month then gives 28 January, so the two steps do not cancel out.
    const int day = std::min(Day(), DaysInMonth(year, month));
    return DateTime(TicksFromParts(year, month, day, 0, 0, 0, 0) + ticks % TicksPerDay, kind);
}

DateTime DateTime::AddYears(int years) const {
    // The bound keeps the product within the 120000 months that AddMonths takes. 29 February plus
    // one year becomes 28 February.
    if (years < -10000 || years > 10000) {
        throw std::out_of_range("Years must be between -10000 and 10000.");
    }
    return AddMonths(years * 12);
}

// An unspecified value is taken as UTC here, whereas ToUniversalTime takes it as local. Callers
// have to know which reading an unspecified value holds before converting it.
DateTime DateTime::ToLocalTime() const {
    if (kind == DateTimeKind::Local) {
        return *this;
    }
    const std::int64_t sinceEpoch = ticks - UnixEpochTicks;
    // Rounds down so that half a second before 1970 falls in second -1, the one that contains it;
    // cutting toward zero would give 0.
    const std::time_t seconds = static_cast<std::time_t>(FloorDiv(sinceEpoch, TicksPerSecond));
    std::tm local{};
    // If the library cannot convert the moment, the reading stays as it is and is only marked
    // local.
    if (localtime_r(&seconds, &local) == nullptr) {
        return DateTime(ticks, DateTimeKind::Local);
    }
    return Clamped(ticks + WholeMinuteOffset(local.tm_gmtoff).Ticks(), DateTimeKind::Local);
}

// Takes the stored reading as local wall time, for the local and unspecified kinds alike, and
// subtracts the offset that applied at that reading.
DateTime DateTime::ToUniversalTime() const {
    if (kind == DateTimeKind::Utc) {
        return *this;
    }
    return Clamped(ticks - LocalUtcOffset(*this).Ticks(), DateTimeKind::Utc);
}

TimeSpan DateTime::LocalUtcOffset(DateTime at) {
    if (at.kind == DateTimeKind::Utc) {
        // For UTC the offset is what the conversion would add. ToLocalTime does not call this
        // method, so the two cannot loop.
        return TimeSpan(at.ToLocalTime().ticks - at.ticks);
    }
    // Wall-clock reading: ask the C library which UTC moment shows this reading.
    std::tm wall{};
    // The C structure counts years from 1900 and months from 0.
    wall.tm_year = at.Year() - 1900;
    wall.tm_mon = at.Month() - 1;
    wall.tm_mday = at.Day();
    wall.tm_hour = at.Hour();
    wall.tm_min = at.Minute();
    wall.tm_sec = at.Second();
    // A negative value lets the library decide whether daylight saving applied. When clocks go
    // back, one hour occurs twice, and the library picks which of the two is meant.
    wall.tm_isdst = -1;
    // On failure mktime leaves tm_gmtoff at zero: the reading is then taken as UTC.
    std::mktime(&wall);
    return WholeMinuteOffset(wall.tm_gmtoff);
}

TimeSpan DateTime::CurrentUtcOffset() {
    // Starts from UTC, where a moment is unambiguous even during a clock change.
    return LocalUtcOffset(UtcNow());
}

// Writes only the fraction digits that are needed, so 5,000,000 ticks become ".5" and a whole
// second gets no dot. ParseIso accepts this form and restores the same fraction.
std::string DateTime::ToIsoString() const {
    std::string text = ToString("s");
    std::int64_t fraction = ticks % TicksPerSecond;
    if (fraction != 0) {
        std::string digits = fmt::format("{:07}", fraction);
        // Ends because the fraction is not zero, so some other digit remains.
        while (digits.back() == '0') {
            digits.pop_back();
        }
        text += '.';
        text += digits;
    }
    return text + ZoneText(*this);
}

// Reads the pattern as runs of one repeated letter, where the length of the run chooses the form.
// A single character is first tried as a standard format; if it has none, such as "H", it goes
// through the loop as a pattern.
std::string DateTime::ToString(std::string_view format) const {
    if (format.size() == 1) {
        const std::string_view standard = StandardPattern(format.front());
        if (!standard.empty()) {
            return ToString(standard);
        }
    }
    const int year = Year();
    const int month = Month();
    const int day = Day();
    const std::int64_t fraction = ticks % TicksPerSecond;
    std::string out;
    std::size_t i = 0;
    while (i < format.size()) {
        const char c = format[i];
        std::size_t run = 1;
        while (i + run < format.size() && format[i + run] == c) {
            ++run;
        }
        switch (c) {
            case 'd':
                if (run <= 2) {
                    out += run == 1 ? fmt::format("{}", day) : fmt::format("{:02}", day);
                } else {
                    const std::string name = DayNames[static_cast<std::size_t>(DayOfWeek())];
                    out += run == 3 ? name.substr(0, 3) : name;
                }
                break;
            case 'M':
                if (run <= 2) {
                    out += run == 1 ? fmt::format("{}", month) : fmt::format("{:02}", month);
                } else {
                    const std::string name = MonthNames[static_cast<std::size_t>(month - 1)];
                    out += run == 3 ? name.substr(0, 3) : name;
                }
                break;
            case 'y':
                if (run == 1) {
                    out += fmt::format("{}", year % 100);
                } else if (run == 2) {
                    out += fmt::format("{:02}", year % 100);
                } else {
                    // The run length is the minimum width: year 987 under "yyyy" is "0987". Longer
                    // years are not cut.
                    out += fmt::format("{:0{}}", year, run);
                }
                break;
            case 'H':
                out += run == 1 ? fmt::format("{}", Hour()) : fmt::format("{:02}", Hour());
                break;
            case 'h': {
                // The twelve-hour clock has no zero: hours 0 and 12 both show as 12, and 13 shows
                // as 1.
                const int hour12 = Hour() % 12 == 0 ? 12 : Hour() % 12;
                out += run == 1 ? fmt::format("{}", hour12) : fmt::format("{:02}", hour12);
                break;
            }
            case 'm':
                out += run == 1 ? fmt::format("{}", Minute()) : fmt::format("{:02}", Minute());
                break;
            case 's':
                out += run == 1 ? fmt::format("{}", Second()) : fmt::format("{:02}", Second());
                break;
            case 'f':
            case 'F': {
                // A tick is the seventh decimal, so longer runs add nothing. Digits are cut, not
                // rounded: 1,234,567 ticks under "fff" give "123".
                const std::size_t digits = std::min<std::size_t>(run, 7);
                std::string text = fmt::format("{:07}", fraction).substr(0, digits);
                if (c == 'F') {
                    while (!text.empty() && text.back() == '0') {
                        text.pop_back();
                    }
                    // When 'F' leaves no digits, the dot already written goes too, so "ss.FFF" on
                    // a whole second gives just "05".
                    if (text.empty() && !out.empty() && out.back() == '.') {
                        out.pop_back();
                    }
                }
                out += text;
                break;
            }
            case 't': {
                const char* designator = Hour() < 12 ? "AM" : "PM";
                out += run == 1 ? std::string(1, designator[0]) : std::string(designator);
                break;
            }
            case 'K':
                for (std::size_t k = 0; k < run; ++k) {
                    out += ZoneText(*this);
                }
                break;
            // One letter gives "+2", two "+02", three or more "+02:00". An unspecified kind shows
            // the local offset here, although 'K' writes nothing for it.
            case 'z': {
                const TimeSpan offset =
                    kind == DateTimeKind::Utc ? TimeSpan() : LocalUtcOffset(*this);
                out += OffsetText(offset, run >= 3, run >= 2);
                break;
            }
            case '\'':
            case '"': {
                // Text up to the matching quote is copied as it stands. Without a closing quote,
                // the rest of the pattern is taken. The position is moved here, so the step at the
                // end of the loop is skipped.
                const auto end = format.find(c, i + 1);
                const auto stop = end == std::string_view::npos ? format.size() : end;
                out += format.substr(i + 1, stop - i - 1);
                i = stop + 1;
                continue;
            }
            // The next character is copied even if it is a pattern letter. A backslash at the very
            // end writes nothing, and stepping past the end just stops the loop.
            case '\\':
                if (i + 1 < format.size()) {
                    out += format[i + 1];
                }
                i += 2;
                continue;
            // Writes nothing, but makes the pattern longer than one character: "%d" gives the bare
            // day number, while "d" alone is a standard format.
            case '%':
                i += 1;
                continue;
            default:
                out.append(run, c);
                break;
        }
        i += run;
    }
    return out;
}

std::optional<DateTime> DateTime::ParseIso(std::string_view text) {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    // The length test comes first, since the fixed positions reach up to index 18. The separators
    // must match exactly, so a space instead of "T" is refused.
    if (text.size() < 19 || !ReadDigits(text, 0, 4, year) || text[4] != '-' ||
        !ReadDigits(text, 5, 2, month) || text[7] != '-' || !ReadDigits(text, 8, 2, day) ||
        text[10] != 'T' || !ReadDigits(text, 11, 2, hour) || text[13] != ':' ||
        !ReadDigits(text, 14, 2, minute) || text[16] != ':' || !ReadDigits(text, 17, 2, second)) {
        return std::nullopt;
    }
    // Repeats the checks of TicksFromParts so that bad dates give an empty result instead of an
    // exception. Negative parts cannot occur, because only digits were read.
    if (year < 1 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month) ||
        hour > 23 || minute > 59 || second > 59) {
        return std::nullopt;
    }
    std::size_t pos = 19;
    std::int64_t fraction = 0;
    if (pos < text.size() && text[pos] == '.') {
        ++pos;
        std::size_t digits = 0;
        while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
            // An eighth digit would be finer than a tick, so the text is refused rather than
            // rounded.
            if (++digits > 7) {
                return std::nullopt;
            }
            fraction = fraction * 10 + (text[pos] - '0');
            ++pos;
        }
        if (digits == 0) {
            return std::nullopt;
        }
        // Scales the digits to seven places: ".25" is read as 25 and multiplied by ten five times,
        // giving 2,500,000 ticks.
        for (std::size_t k = digits; k < 7; ++k) {
            fraction *= 10;
        }
    }
    const std::int64_t wall = TicksFromParts(year, month, day, hour, minute, second, 0) + fraction;
    // No zone was written, so the kind stays unspecified. Past this point at least one character
    // is left, which the zone checks below read.
    if (pos == text.size()) {
        return DateTime(wall, DateTimeKind::Unspecified);
    }
    if (text[pos] == 'Z' && pos + 1 == text.size()) {
        return DateTime(wall, DateTimeKind::Utc);
    }
    int offsetHours = 0, offsetMinutes = 0;
    // The length must be exactly that of "+hh:mm", and it is tested before the characters inside
    // are read.
    if ((text[pos] != '+' && text[pos] != '-') || text.size() != pos + 6 ||
        !ReadDigits(text, pos + 1, 2, offsetHours) || text[pos + 3] != ':' ||
        !ReadDigits(text, pos + 4, 2, offsetMinutes) || offsetHours > 14 || offsetMinutes > 59) {
        return std::nullopt;
    }
    std::int64_t offset =
        offsetHours * TimeSpan::TicksPerHour + offsetMinutes * TimeSpan::TicksPerMinute;
    if (text[pos] == '-') {
        offset = -offset;
    }
    // The offset is how far the written time is ahead of UTC, so it is taken off: 12:00-03:30
    // becomes 15:30 UTC.
    const std::int64_t utc = wall - offset;
    if (utc < 0 || utc > MaxTicks) {
        return std::nullopt;
    }
    // The moment is kept but the written offset is not: the result shows the same instant in this
    // machine's zone.
    return DateTime(utc, DateTimeKind::Utc).ToLocalTime();
}

}  // namespace Engine
