#pragma once

#include <algorithm>

// Estimated riding times from a distance and a speed.
struct SpeedDistanceTime {
    // Seconds to cover `distance` (metres) at `kmph`; speeds under 1 km/h count as 1 km/h, so a
    // rider standing still gets a long but finite estimate.
    static float CalculateTimeSeconds(float distance, float kmph) {
        return distance / 1000.0f / std::max(kmph, 1.0f) * 3600.0f;
    }
    // A speed corrected by a tenth of the elevation change, taken in percent.
    static float AdjustSpeed(float speed, float elevationChange) {
        return speed * (1.0f + elevationChange / 100.0f * 0.1f);
    }
};
