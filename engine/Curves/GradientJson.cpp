/*
 * Converts a gradient to JSON and back. Writing walks the colour keys, then the alpha keys, and
 * builds one object from both lists and the mode. Reading checks the mode and the size of each
 * list, collects the keys into plain vectors, and hands both lists to SetKeys in a single call. A
 * field path is built alongside each value, so an error deep in a list can say which key and field
 * it concerns.
 */
#include "engine/Curves/GradientJson.h"

#include <string>
#include <vector>

#include "engine/Curves/CurveJsonError.h"
#include "engine/Curves/CurveJsonFields.h"

namespace Engine {

namespace {

using Fields = CurveJsonFields;
using Json = GradientJson::Json;

// The path is that of the enclosing object. The member's own path is joined on here, so callers
// pass the same path for each field they read.
float Number(const Json& object, const char* name, const std::string& path) {
    return Fields::ReadFinite(Fields::Member(object, name, path), Fields::Join(path, name));
}

// Red, green and blue are required, while a missing alpha gives an opaque colour. An alpha that is
// present must still be a finite number.
Color ReadColor(const Json& json, const std::string& path) {
    Fields::RequireObject(json, path);
    Color color;
    color.r = Number(json, "r", path);
    color.g = Number(json, "g", path);
    color.b = Number(json, "b", path);
    const Json* alpha = Fields::OptionalMember(json, "a");
    color.a = alpha == nullptr ? 1.0f : Fields::ReadFinite(*alpha, Fields::Join(path, "a"));
    return color;
}

// Returns a reference into json, so the document must outlive the result. The size limits are
// those of SetKeys, but here the message names the list: nine colour keys give "colorKeys:
// expected 1 to 8 keys, got 9".
const Json& KeyList(const Json& json, const char* name) {
    const Json& keys = Fields::Member(json, name, "");
    Fields::RequireArray(keys, name);
    if (keys.empty() || keys.size() > static_cast<std::size_t>(Gradient::maxKeys)) {
        throw CurveJsonError(std::string(name) + ": expected 1 to " +
                             std::to_string(Gradient::maxKeys) + " keys, got " +
                             std::to_string(keys.size()));
    }
    return keys;
}

}  // namespace

Json GradientJson::ToJson(const Gradient& gradient) {
    Json colorKeys = Json::array();
    for (std::size_t i = 0; i < gradient.colorKeys().size(); ++i) {
        const GradientColorKey& key = gradient.colorKeys()[i];
        std::string path = Fields::Index("colorKeys", i);
        std::string colorPath = Fields::Join(path, "color");
        Json color = Json::object();
        color["r"] = Fields::WriteFinite(key.color.r, Fields::Join(colorPath, "r"));
        color["g"] = Fields::WriteFinite(key.color.g, Fields::Join(colorPath, "g"));
        color["b"] = Fields::WriteFinite(key.color.b, Fields::Join(colorPath, "b"));
        // Alpha is written for a complete colour, although Gradient::Evaluate takes its alpha from
        // the alpha keys alone.
        color["a"] = Fields::WriteFinite(key.color.a, Fields::Join(colorPath, "a"));
        Json entry = Json::object();
        entry["color"] = std::move(color);
        entry["time"] = Fields::WriteFinite(key.time, Fields::Join(path, "time"));
        colorKeys.push_back(std::move(entry));
    }
    Json alphaKeys = Json::array();
    for (std::size_t i = 0; i < gradient.alphaKeys().size(); ++i) {
        const GradientAlphaKey& key = gradient.alphaKeys()[i];
        std::string path = Fields::Index("alphaKeys", i);
        Json entry = Json::object();
        entry["alpha"] = Fields::WriteFinite(key.alpha, Fields::Join(path, "alpha"));
        entry["time"] = Fields::WriteFinite(key.time, Fields::Join(path, "time"));
        alphaKeys.push_back(std::move(entry));
    }
    Json json = Json::object();
    json["mode"] = static_cast<int>(gradient.mode);
    json["colorKeys"] = std::move(colorKeys);
    json["alphaKeys"] = std::move(alphaKeys);
    return json;
}

Gradient GradientJson::GradientFromJson(const Json& json) {
    Fields::RequireObject(json, "gradient");
    Gradient gradient;
    if (const Json* mode = Fields::OptionalMember(json, "mode")) {
        int number = Fields::ReadInteger(*mode, "mode");
        // The number is compared before the cast, so a value such as 2 is reported and never
        // becomes a GradientMode without a name.
        if (number != static_cast<int>(GradientMode::Blend) &&
            number != static_cast<int>(GradientMode::Fixed)) {
            throw CurveJsonError("mode: unknown gradient mode " + std::to_string(number));
        }
        gradient.mode = static_cast<GradientMode>(number);
    }
    const Json& colorList = KeyList(json, "colorKeys");
    std::vector<GradientColorKey> colorKeys;
    for (std::size_t i = 0; i < colorList.size(); ++i) {
        std::string path = Fields::Index("colorKeys", i);
        Fields::RequireObject(colorList[i], path);
        Color color =
            ReadColor(Fields::Member(colorList[i], "color", path), Fields::Join(path, "color"));
        // Keys may be listed in any order of time, because SetKeys sorts them; those with equal
        // times stay in list order.
        colorKeys.emplace_back(color, Number(colorList[i], "time", path));
    }
    const Json& alphaList = KeyList(json, "alphaKeys");
    std::vector<GradientAlphaKey> alphaKeys;
    for (std::size_t i = 0; i < alphaList.size(); ++i) {
        std::string path = Fields::Index("alphaKeys", i);
        Fields::RequireObject(alphaList[i], path);
        alphaKeys.emplace_back(Number(alphaList[i], "alpha", path),
                               Number(alphaList[i], "time", path));
    }
    // Counts and times were checked above, so the keys are always accepted.
    gradient.SetKeys(colorKeys, alphaKeys);
    return gradient;
}

}  // namespace Engine
