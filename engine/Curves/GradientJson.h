#pragma once

#include <nlohmann/json.hpp>

#include "engine/Curves/Gradient.h"

namespace Engine {

// The JSON form of a gradient:
//   {"mode":0,"colorKeys":[{"color":{"r":1,"g":0,"b":0,"a":1},"time":0}, ...],
//    "alphaKeys":[{"alpha":1,"time":0}, ...]}
// Readers require both key lists (1 to Gradient::maxKeys keys each) and every number; a missing
// "mode" reads as Blend and a missing colour "a" as 1. Failures throw CurveJsonError whose
// message starts with the field path.
class GradientJson {
public:
    using Json = nlohmann::ordered_json;

    static Json ToJson(const Gradient& gradient);
    static Gradient GradientFromJson(const Json& json);
};

}  // namespace Engine
