/*
 * Words the signed gap between a date and now, trying units from years down to seconds and using
 * the first that is not zero, so smaller remainders are dropped.
 */
#include "Scripts/Core/TimeAgoConverter.h"

#include <fmt/format.h>

namespace Kelm {

std::string TimeAgoConverter::Convert(Engine::DateTime dateTime) {
    return Convert(dateTime, Engine::DateTime::Now());
}

std::string TimeAgoConverter::Convert(Engine::DateTime dateTime, Engine::DateTime now) {
    // A past date gives a positive span and a future one a negative; the sign travels with the
    // value to GetTimeAgoString, which picks the wording by it.
    const Engine::TimeSpan span = now - dateTime;
    const int days = span.Days();
    // Years count 365 days and months 30, with division cutting toward zero: 400 days give "1 year
    // ago", 364 give "12 months ago" and -45 give "In 1 month".
    if (days >= 365 || days <= -365) {
        return GetTimeAgoString(days / 365, "year");
    }
    if (days >= 30 || days <= -30) {
        return GetTimeAgoString(days / 30, "month");
    }
    if (days != 0) {
        return GetTimeAgoString(days, "day");
    }
    if (span.Hours() != 0) {
        return GetTimeAgoString(span.Hours(), "hour");
    }
    if (span.Minutes() != 0) {
        return GetTimeAgoString(span.Minutes(), "minute");
    }
    if (span.Seconds() != 0) {
        return GetTimeAgoString(span.Seconds(), "second");
    }
    return "Just now";
}

std::string TimeAgoConverter::GetTimeAgoString(int value, const std::string& unit) {
    // The magnitude in 64 bits: the lowest int has no positive counterpart.
    const long long shown = value < 0 ? -static_cast<long long>(value) : value;
    const char* plural = shown == 1 ? "" : "s";
    if (value < 0) {
        return fmt::format("In {} {}{}", shown, unit, plural);
    }
    return fmt::format("{} {}{} ago", shown, unit, plural);
}

}  // namespace Kelm
