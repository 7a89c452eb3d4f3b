/*
 * Evaluates a clip's curve and converts clips to and from JSON. Evaluate and Length both rely on
 * keys sorted by time; Read enforces that order for loaded data, while clips built in code must
 * keep it themselves.
 */
#include "engine/UI/UIAnimationClip.h"

#include <algorithm>

#include "engine/Core/MathCodecs.h"

namespace Engine {

float UIAnimationClip::Length() const {
    return keys.empty() ? 0.0f : keys.back().x;
}

// Finds the first key at or after the time and blends from the key before it. With keys [0, 0] and
// [0.25, 1], time 0.1 gives 0 + 1 * 0.1 / 0.25 = 0.4. Without keys the value is 0.
float UIAnimationClip::Evaluate(float time) const {
    if (keys.empty())
        return 0.0f;
    if (time <= keys.front().x)
        return keys.front().y;
    for (std::size_t i = 1; i < keys.size(); ++i) {
        const Vector2& a = keys[i - 1];
        const Vector2& b = keys[i];
        if (time <= b.x) {
            float span = b.x - a.x;
            // Two keys at the same time make a step: the earlier value holds up to and including
            // that time, the later one after it. The span test keeps zero out of the division.
            return span <= 0.0f ? b.y : a.y + (b.y - a.y) * (time - a.x) / span;
        }
    }
    return keys.back().y;
}

void FieldCodec<UIAnimationClip>::Read(const nlohmann::json& j, UIAnimationClip& out,
                                       FieldContext& ctx) {
    if (!j.is_object())
        throw FieldError("expected a clip object");
    // Starts from defaults, so keys absent from the data do not keep values from an earlier read.
    out = UIAnimationClip{};
    for (const auto& [key, value] : j.items()) {
        try {
            if (key == "name")
                FieldCodec<std::string>::Read(value, out.name, ctx);
            else if (key == "property")
                FieldCodec<UIAnimatedProperty>::Read(value, out.property, ctx);
            else if (key == "target")
                FieldCodec<std::string>::Read(value, out.target, ctx);
            else if (key == "keys")
                FieldCodec<std::vector<Vector2>>::Read(value, out.keys, ctx);
            else if (key == "wrapMode")
                FieldCodec<UIWrapMode>::Read(value, out.wrapMode, ctx);
            else
                throw FieldError("unknown key");
        } catch (const FieldError& e) {
            // Prefixes the key, so a nested error names the field it came from.
            throw FieldError(key + ": " + e.what());
        }
    }
    // The enums are stored as integers, so these limits must grow with the enums or new values
    // will be rejected on load.
    int property = static_cast<int>(out.property);
    if (property < 0 || property > 4)
        throw FieldError("property: not a known property");
    int wrap = static_cast<int>(out.wrapMode);
    if (wrap < 0 || wrap > 3)
        throw FieldError("wrapMode: not a known mode");
    for (std::size_t i = 1; i < out.keys.size(); ++i) {
        // Equal times pass, which permits steps.
        if (out.keys[i].x < out.keys[i - 1].x)
            throw FieldError("keys: times must not decrease");
    }
}

nlohmann::json FieldCodec<UIAnimationClip>::Write(const UIAnimationClip& v, FieldContext& ctx) {
    return {{"name", v.name},
            {"property", static_cast<int>(v.property)},
            {"target", v.target},
            {"keys", FieldCodec<std::vector<Vector2>>::Write(v.keys, ctx)},
            {"wrapMode", static_cast<int>(v.wrapMode)}};
}

}  // namespace Engine
