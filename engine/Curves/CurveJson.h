#pragma once

#include <nlohmann/json.hpp>

#include <string>

#include "engine/Curves/AnimationCurve.h"
#include "engine/Curves/Keyframe.h"

namespace Engine {

// The JSON form of a curve:
//   {"keys":[{"time":0,"value":0,"inTangent":0,"outTangent":1,"inWeight":0.333,
//             "outWeight":0.333,"weightedMode":0}, ...],
//    "preWrapMode":8,"postWrapMode":8}
// Infinite tangents are the strings "Infinity" / "-Infinity". Readers require "keys" and each
// key's "time" and "value"; missing tangents read as 0, weights as 1/3, modes as None and
// ClampForever. Readers and writers throw CurveJsonError (message starts with the field path)
// for bad types, NaN, out-of-range numbers, unknown mode numbers, repeated key times and more
// than maxKeys keys.
class CurveJson {
public:
    using Json = nlohmann::ordered_json;

    static constexpr int maxKeys = 4096;

    static Json ToJson(const AnimationCurve& curve);
    static AnimationCurve CurveFromJson(const Json& json);

    static Json KeyframeToJson(const Keyframe& key, const std::string& path = "key");
    static Keyframe KeyframeFromJson(const Json& json, const std::string& path = "key");

    static WrapMode WrapModeFromJson(const Json& json, const std::string& path);
};

}  // namespace Engine
