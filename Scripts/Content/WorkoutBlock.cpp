/*
 * Turns a block into what is shown and ridden: a gradient colour, a label and a power target.
 * Watts run from zone to W/kg through the supplied conversion, then times body weight, and
 * GetWattsFor rounds that raw value last.
 */
#include "Scripts/Content/WorkoutBlock.h"

#include <cmath>

#include "Scripts/Content/Curves.h"
#include "Scripts/Content/Rider.h"
#include "Scripts/Core/Vendor.h"
#include "engine/Services/NumberFormat.h"

namespace Kelm {

Engine::Color WorkoutBlock::Color() const {
    const Curves* curves = Curves::Instance();
    return curves ? curves->effortGradient.Evaluate(zone / 7.0f) : Engine::Color::white;
}

std::string WorkoutBlock::BaseName() const {
    return Vendor::GetHashedTimeStringSmall(duration) + " @ #";
}

std::string WorkoutBlock::Name() const {
    std::string text = BaseName();
    // BaseName ends in '#', so the search from the back finds that mark and the replacement
    // position is valid.
    const auto mark = text.rfind('#');
    return text.replace(mark, 1, "Zone " + Engine::NumberFormat::RoundTrip(zone));
}

float WorkoutBlock::GetRawWattsFor(const std::function<float(float)>& zoneToWpkg,
                                   float weightKg) const {
    return zoneToWpkg(zone) * weightKg;
}

float WorkoutBlock::GetRawWattsFor(Rider& rider, float weightKg) const {
    return GetRawWattsFor([&rider](float z) { return rider.ZoneToWPKG(z); }, weightKg);
}

float WorkoutBlock::RoundWatts(float rawWatts) {
    // In the default rounding mode 212.5 W is 42.5 steps and gives 210, while 217.5 W is 43.5
    // steps and gives 220.
    return std::nearbyint(rawWatts / 5.0f) * 5.0f;
}

float WorkoutBlock::GetWattsFor(const std::function<float(float)>& zoneToWpkg,
                                float weightKg) const {
    return RoundWatts(GetRawWattsFor(zoneToWpkg, weightKg));
}

float WorkoutBlock::GetWattsFor(Rider& rider, float weightKg) const {
    return RoundWatts(GetRawWattsFor(rider, weightKg));
}

}  // namespace Kelm
