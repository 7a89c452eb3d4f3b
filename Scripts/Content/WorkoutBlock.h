#pragma once

#include <functional>
#include <string>

#include "Scripts/Content/FiniteField.h"
#include "engine/Math/Color.h"
#include "engine/Services/JsonFields.h"

namespace Kelm {

class Rider;

// One interval of a workout: a duration at a power zone with a target cadence.
class WorkoutBlock {
public:
    int Index = 0;       // position in the workout; not stored, renumbered by the workout
    float duration = 0;  // seconds
    float zone = 0;      // power zone 0..7, fractions allowed
    float cadence = 90;  // rpm
    // Written by the in-ride workout list; not stored.
    float complianceDelta = 0;
    bool started = false;

    static void Describe(Engine::JsonFields<WorkoutBlock>& f) {
        AddFinite(f, "duration", &WorkoutBlock::duration);
        AddFinite(f, "zone", &WorkoutBlock::zone);
        AddFinite(f, "cadence", &WorkoutBlock::cadence);
    }

    float Difficulty() const { return zone / 7.0f; }
    // The effort gradient of the tuning curves at the zone; white without them.
    Engine::Color Color() const;
    // The short time text of the duration followed by " @ #".
    std::string BaseName() const;
    std::string Name() const;
    // The editor's rough example for a rider of that weight and FTP.
    float GetEstimatedWatts(float weightKg, float ftp) const {
        return zone / 4.5f * ftp * weightKg;
    }
    // The block's watts for a rider from the W/kg of a zone (Rider::ZoneToWPKG offline, the
    // online rider's own conversion online).
    float GetRawWattsFor(const std::function<float(float)>& zoneToWpkg, float weightKg) const;
    float GetRawWattsFor(Rider& rider, float weightKg) const;
    // The raw watts to the nearest multiple of 5, halves to even.
    float GetWattsFor(const std::function<float(float)>& zoneToWpkg, float weightKg) const;
    float GetWattsFor(Rider& rider, float weightKg) const;
    static float RoundWatts(float rawWatts);
};

}  // namespace Kelm
