#pragma once

#include "engine/Curves/WeightedMode.h"

namespace Engine {

// One key of an AnimationCurve. Tangents are slopes (value per time unit); an infinite tangent
// makes the segment it belongs to a step. Weights are the share of the segment width that the
// tangent's control point reaches, used only where weightedMode says so.
struct Keyframe {
    static constexpr float defaultWeight = 1.0f / 3.0f;

    float time = 0.0f;
    float value = 0.0f;
    float inTangent = 0.0f;
    float outTangent = 0.0f;
    float inWeight = defaultWeight;
    float outWeight = defaultWeight;
    WeightedMode weightedMode = WeightedMode::None;

    Keyframe() = default;
    Keyframe(float time, float value) : time(time), value(value) {}
    Keyframe(float time, float value, float inTangent, float outTangent)
        : time(time), value(value), inTangent(inTangent), outTangent(outTangent) {}
    Keyframe(float time, float value, float inTangent, float outTangent, float inWeight,
             float outWeight)
        : time(time),
          value(value),
          inTangent(inTangent),
          outTangent(outTangent),
          inWeight(inWeight),
          outWeight(outWeight) {}

    bool operator==(const Keyframe&) const = default;
};

}  // namespace Engine
