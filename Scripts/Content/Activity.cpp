/*
 * Computes a ride's summary figures from its recorded samples, afresh on each call. The averages
 * and maxima share one helper each, which takes a pointer to the sample field to use. Speed comes
 * from the ride's own distance and duration instead. Samples must be in time order for the
 * climbing and best-power figures.
 */
#include "Scripts/Content/Activity.h"

#include <algorithm>
#include <cmath>

#include "Scripts/Core/Math.h"

namespace Kelm {

float Activity::Average(float ActivityWaypoint::*value) const {
    // A sample that is not a number counts as 0, as it is written into the file.
    double sum = 0.0;
    for (const ActivityWaypoint& sample : ActivityWaypoints) {
        if (std::isfinite(sample.*value)) {
            sum += sample.*value;
        }
    }
    // Also covers a ride without samples, so the division below never has a zero count. Skipped
    // samples still count in the divisor: 100, NaN and 201 give floor(301 / 3) = 100.
    if (!(sum > 0.0)) {
        return 0.0f;
    }
    return static_cast<float>(std::floor(sum / static_cast<double>(ActivityWaypoints.size())));
}

float Activity::Maximum(float ActivityWaypoint::*value) const {
    float highest = 0.0f;
    for (const ActivityWaypoint& sample : ActivityWaypoints) {
        // The argument order matters: std::max keeps its first argument when the comparison with
        // NaN is false, so such a sample is passed over.
        highest = std::max(highest, sample.*value);
    }
    return highest;
}

float Activity::AvgHeartRate() const {
    return Average(&ActivityWaypoint::heartRate);
}

float Activity::AvgCadence() const {
    return Average(&ActivityWaypoint::cadence);
}

float Activity::AvgPower() const {
    return Average(&ActivityWaypoint::power);
}

float Activity::MaxHeartRate() const {
    return Maximum(&ActivityWaypoint::heartRate);
}

float Activity::MaxPower() const {
    return Maximum(&ActivityWaypoint::power);
}

float Activity::NrmPower() const {
    if (ActivityWaypoints.empty()) {
        return 0.0f;
    }
    const float power = Math::CalculateNormalizedPower(&ActivityWaypoints);
    return std::isfinite(power) ? power : 0.0f;
}

// Descents do not cancel climbs: elevations 10, 12, 11, 15 give 2 + 4 = 6.
float Activity::ElevationM() const {
    float climbed = 0.0f;
    for (std::size_t i = 1; i < ActivityWaypoints.size(); ++i) {
        const float rise = ActivityWaypoints[i].elevation - ActivityWaypoints[i - 1].elevation;
        if (rise > 0.0f) {
            climbed += rise;
        }
    }
    return climbed;
}

float Activity::AvgSpeed() const {
    // A ride without duration has no speed (rather than an infinite or undefined one).
    if (!(duration > 0.0f)) {
        return 0.0f;
    }
    const float speed = distance / duration;
    return std::isfinite(speed) ? speed : 0.0f;
}

// Tries a window starting at each sample. With times 0, 10, 20, powers 0, 100, 300 and a window of
// 15, only the first start fits: (10 * 100 + 5 * 300) / 15 = 166.7.
float Activity::GetPowerWithin(float window) const {
    const auto& samples = ActivityWaypoints;
    if (samples.size() < 2 || !(window > 0.0f) || samples.back().ntime < window) {
        return 0.0f;
    }
    const double end = samples.back().ntime;
    double best = 0.0;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        double a = samples[i].ntime;
        const double b = a + window;
        // Later samples start later still, so no further window can fit either.
        if (end < b) {
            break;
        }
        // Each stretch between samples is weighted with the power of the sample ending it.
        double sum = 0.0;
        for (std::size_t j = i + 1; j < samples.size(); ++j) {
            if (samples[j].ntime <= b) {
                sum += (samples[j].ntime - a) * samples[j].power;
                // a marks how far the window has been counted, so the next stretch begins here.
                a = samples[j].ntime;
            } else {
                // The sample beyond the window adds only the part up to b, and nothing when the
                // previous one ended exactly there.
                if (b > a) {
                    sum += (b - a) * samples[j].power;
                }
                break;
            }
        }
        best = std::max(best, sum / window);
    }
    return static_cast<float>(best);
}

}  // namespace Kelm
