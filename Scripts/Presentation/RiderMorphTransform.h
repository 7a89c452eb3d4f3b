#pragma once

#include <string>

#include "engine/Core/HandleCodec.h"
#include "engine/Math/Quaternion.h"
#include "engine/Math/Vector3.h"

// One body shape of the rider rig: a blend shape of the body mesh (and optionally a bone),
// its value on the editors' 0..1 scale and how an editor's slider for it is built.
struct RiderMorphTransform {
    std::string morphId;
    std::string morphLabel;
    float blend = 0;
    float sliderMin = 0;
    float sliderMax = 1;
    bool isInteger = false;
    // The blend shape's weight when the rig woke (0..blendMultiplier).
    float startBlend = 0;
    // Blend-shape weight per unit of blend.
    float blendMultiplier = 100;
    Engine::Handle<Engine::GameObject> transform;
    int blendKey = -1;
    Engine::Vector3 startPosition;
    Engine::Quaternion startRotation = Engine::Quaternion::identity;
    // The value was set (by the record or an editor) rather than read from the mesh.
    bool changed = false;

    // The starting value on the editors' scale.
    float StartBlend() const { return blendMultiplier != 0 ? startBlend / blendMultiplier : 0; }
    void SetStartBlend(float raw) { startBlend = raw; }
};

namespace Engine {

// In data: an object with any of "morphId", "morphLabel", "blendKey", "blendMultiplier",
// "sliderMin", "sliderMax", "isInteger" and "transform" (a reference to a bone).
template <>
struct FieldCodec<RiderMorphTransform> {
    static void Read(const nlohmann::json& j, RiderMorphTransform& out, FieldContext& ctx) {
        if (!j.is_object())
            throw FieldError("expected a body shape (an object)");
        const auto text = [&](const char* key, std::string& field) {
            if (j.contains(key))
                FieldCodec<std::string>::Read(j[key], field, ctx);
        };
        const auto number = [&](const char* key, float& field) {
            if (j.contains(key))
                FieldCodec<float>::Read(j[key], field, ctx);
        };
        text("morphId", out.morphId);
        text("morphLabel", out.morphLabel);
        number("blendMultiplier", out.blendMultiplier);
        number("sliderMin", out.sliderMin);
        number("sliderMax", out.sliderMax);
        if (j.contains("blendKey"))
            FieldCodec<int>::Read(j["blendKey"], out.blendKey, ctx);
        if (j.contains("isInteger"))
            FieldCodec<bool>::Read(j["isInteger"], out.isInteger, ctx);
        if (j.contains("transform"))
            FieldCodec<Handle<GameObject>>::Read(j["transform"], out.transform, ctx);
    }
    static nlohmann::json Write(const RiderMorphTransform& v, FieldContext& ctx) {
        return {{"morphId", v.morphId},
                {"morphLabel", v.morphLabel},
                {"blendKey", v.blendKey},
                {"blendMultiplier", v.blendMultiplier},
                {"sliderMin", v.sliderMin},
                {"sliderMax", v.sliderMax},
                {"isInteger", v.isInteger},
                {"transform", FieldCodec<Handle<GameObject>>::Write(v.transform, ctx)}};
    }
};

}  // namespace Engine
