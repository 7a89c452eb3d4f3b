/*
 * Translates curves and their keys to and from ordered JSON, passing a field path along so that an
 * error names its spot. CurveFromJson checks the shape and the key count, reads each key with
 * KeyframeFromJson and inserts it with AddKey, so the input may list keys in any order. ToJson
 * goes the other way and writes every field, defaults included. A throw midway discards the partly
 * built result, and the caller gets no half-read curve.
 */
#include "engine/Curves/CurveJson.h"

#include "engine/Curves/CurveJsonError.h"
#include "engine/Curves/CurveJsonFields.h"

namespace Engine {

namespace {

using Fields = CurveJsonFields;

// The default is for an absent member alone: a null counts as present and fails in ReadTangent.
float OptionalTangent(const CurveJson::Json& json, const char* name, const std::string& path) {
    const auto* member = Fields::OptionalMember(json, name);
    return member == nullptr ? 0.0f : Fields::ReadTangent(*member, Fields::Join(path, name));
}

float OptionalWeight(const CurveJson::Json& json, const char* name, const std::string& path) {
    const auto* member = Fields::OptionalMember(json, name);
    return member == nullptr ? Keyframe::defaultWeight
                             : Fields::ReadFinite(*member, Fields::Join(path, name));
}

WrapMode OptionalWrapMode(const CurveJson::Json& json, const char* name, const std::string& path) {
    const auto* member = Fields::OptionalMember(json, name);
    return member == nullptr ? WrapMode::ClampForever
                             : CurveJson::WrapModeFromJson(*member, Fields::Join(path, name));
}

}  // namespace

// Members appear in the order assigned here, as ordered_json keeps insertion order. Only the
// tangents may be infinite, since that is how a key marks a step; an infinite time, value or
// weight throws.
CurveJson::Json CurveJson::KeyframeToJson(const Keyframe& key, const std::string& path) {
    Json json = Json::object();
    json["time"] = Fields::WriteFinite(key.time, Fields::Join(path, "time"));
    json["value"] = Fields::WriteFinite(key.value, Fields::Join(path, "value"));
    json["inTangent"] = Fields::WriteTangent(key.inTangent, Fields::Join(path, "inTangent"));
    json["outTangent"] = Fields::WriteTangent(key.outTangent, Fields::Join(path, "outTangent"));
    json["inWeight"] = Fields::WriteFinite(key.inWeight, Fields::Join(path, "inWeight"));
    json["outWeight"] = Fields::WriteFinite(key.outWeight, Fields::Join(path, "outWeight"));
    json["weightedMode"] = static_cast<int>(key.weightedMode);
    return json;
}

Keyframe CurveJson::KeyframeFromJson(const Json& json, const std::string& path) {
    Fields::RequireObject(json, path);
    Keyframe key;
    key.time = Fields::ReadFinite(Fields::Member(json, "time", path), Fields::Join(path, "time"));
    key.value =
        Fields::ReadFinite(Fields::Member(json, "value", path), Fields::Join(path, "value"));
    key.inTangent = OptionalTangent(json, "inTangent", path);
    key.outTangent = OptionalTangent(json, "outTangent", path);
    key.inWeight = OptionalWeight(json, "inWeight", path);
    key.outWeight = OptionalWeight(json, "outWeight", path);
    if (const auto* mode = Fields::OptionalMember(json, "weightedMode")) {
        std::string modePath = Fields::Join(path, "weightedMode");
        int number = Fields::ReadInteger(*mode, modePath);
        // Checked before the cast, so that no number outside 0 to 3 reaches the flag tests of the
        // curve.
        if (number < 0 || number > 3) {
            throw CurveJsonError(modePath + ": unknown weighted mode " + std::to_string(number));
        }
        key.weightedMode = static_cast<WeightedMode>(number);
    }
    return key;
}

WrapMode CurveJson::WrapModeFromJson(const Json& json, const std::string& path) {
    int number = Fields::ReadInteger(json, path);
    // Matched mode by mode, not by range, so a number without a mode of its own is refused. A mode
    // added to the enum is unreadable until it has a case here.
    switch (number) {
        case static_cast<int>(WrapMode::Default):
        case static_cast<int>(WrapMode::Once):
        case static_cast<int>(WrapMode::Loop):
        case static_cast<int>(WrapMode::PingPong):
        case static_cast<int>(WrapMode::ClampForever):
            return static_cast<WrapMode>(number);
        default:
            throw CurveJsonError(path + ": unknown wrap mode " + std::to_string(number));
    }
}

CurveJson::Json CurveJson::ToJson(const AnimationCurve& curve) {
    Json keys = Json::array();
    for (std::size_t i = 0; i < curve.keys().size(); ++i) {
        // Key 2 gets the path "keys[2]", so a failure in its time reads "keys[2].time: ...".
        keys.push_back(KeyframeToJson(curve.keys()[i], Fields::Index("keys", i)));
    }
    Json json = Json::object();
    json["keys"] = std::move(keys);
    json["preWrapMode"] = static_cast<int>(curve.preWrapMode);
    json["postWrapMode"] = static_cast<int>(curve.postWrapMode);
    return json;
}

AnimationCurve CurveJson::CurveFromJson(const Json& json) {
    Fields::RequireObject(json, "curve");
    // The empty path stands for the top level: Join then adds no dot, and the error reads "keys:
    // missing".
    const Json& keys = Fields::Member(json, "keys", "");
    Fields::RequireArray(keys, "keys");
    // Checked before any key is parsed, because AddKey scans the keys already present and the work
    // grows with the square of the count: 4096 keys take about 8.4 million time comparisons.
    if (keys.size() > static_cast<std::size_t>(maxKeys)) {
        throw CurveJsonError("keys: more than " + std::to_string(maxKeys) + " keys");
    }
    AnimationCurve curve;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        std::string path = Fields::Index("keys", i);
        // ReadFinite has already refused times that are not finite, so a negative index here means
        // a repeated time. Times are compared as floats: 16777216 and 16777217 differ in the JSON
        // but round to the same float, and the second is refused.
        if (curve.AddKey(KeyframeFromJson(keys[i], path)) < 0) {
            throw CurveJsonError(path + ".time: repeats the time of an earlier key");
        }
    }
    curve.preWrapMode = OptionalWrapMode(json, "preWrapMode", "");
    curve.postWrapMode = OptionalWrapMode(json, "postWrapMode", "");
    return curve;
}

}  // namespace Engine
