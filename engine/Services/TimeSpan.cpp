/*
 * Turns durations given as whole components or as fractional units into a 64-bit tick count. The
 * fractional factories differ just in the scale they pass to FromUnits, which does the rounding
 * and range check for them.
 */
#include "engine/Services/TimeSpan.h"

#include <cmath>
#include <stdexcept>

namespace Engine {

// The tick constants are 64-bit, so the products are too: 1000 hours gives 36,000,000,000,000
// ticks, far beyond int.
TimeSpan::TimeSpan(int hours, int minutes, int seconds)
    : ticks(hours * TicksPerHour + minutes * TicksPerMinute + seconds * TicksPerSecond) {}

TimeSpan::TimeSpan(int days, int hours, int minutes, int seconds, int milliseconds)
    : ticks(days * TicksPerDay + hours * TicksPerHour + minutes * TicksPerMinute +
            seconds * TicksPerSecond + milliseconds * TicksPerMillisecond) {}

TimeSpan TimeSpan::FromUnits(double value, double ticksPerUnit) {
    // Halves round away from zero. FromSeconds(1.5) scales to 15,000,000 ticks.
    const double scaled = std::round(value * ticksPerUnit);
    // 2^63 is exactly representable; anything at or beyond it does not fit.
    if (std::isnan(scaled) || scaled >= 9223372036854775808.0 || scaled < -9223372036854775808.0) {
        throw std::overflow_error("TimeSpan overflowed because the duration is too long.");
    }
    // The check above must come first, since casting an out-of-range double to an integer is
    // undefined.
    return TimeSpan(static_cast<std::int64_t>(scaled));
}

TimeSpan TimeSpan::FromMilliseconds(double milliseconds) {
    return FromUnits(milliseconds, TicksPerMillisecond);
}
TimeSpan TimeSpan::FromSeconds(double seconds) {
    return FromUnits(seconds, TicksPerSecond);
}
TimeSpan TimeSpan::FromMinutes(double minutes) {
    return FromUnits(minutes, TicksPerMinute);
}
TimeSpan TimeSpan::FromHours(double hours) {
    return FromUnits(hours, TicksPerHour);
}
TimeSpan TimeSpan::FromDays(double days) {
    return FromUnits(days, TicksPerDay);
}

}  // namespace Engine
