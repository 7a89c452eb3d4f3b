#pragma once

#include <string>
#include <vector>

#include "engine/Core/FieldCodec.h"
#include "engine/Math/Vector2.h"

namespace Engine {

// The interface property a clip drives.
enum class UIAnimatedProperty {
    CanvasGroupAlpha = 0,
    ImageFillAmount = 1,
    GraphicAlpha = 2,  // color.a of the first graphic
    AnchoredPositionX = 3,
    AnchoredPositionY = 4,
};

enum class UIWrapMode {
    Once = 0,          // plays to the end (or the start, backwards) and stops there
    Loop = 1,          // starts again
    PingPong = 2,      // forwards, backwards, forwards…
    ClampForever = 3,  // plays to the end and keeps holding the last value
};

// A curve of one property over time: keys are [time, value] in seconds, straight lines
// between them, flat beyond the first and last. target is a path below the animated object
// ("" for the object itself).
struct UIAnimationClip {
    std::string name;
    UIAnimatedProperty property = UIAnimatedProperty::CanvasGroupAlpha;
    std::string target;
    std::vector<Vector2> keys;
    UIWrapMode wrapMode = UIWrapMode::Once;

    // The time of the last key (0 without keys).
    float Length() const;
    float Evaluate(float time) const;
};

// In data: {"name": "Fade", "property": 0, "target": "", "keys": [[0, 0], [0.25, 1]],
// "wrapMode": 0}.
template <>
struct FieldCodec<UIAnimationClip> {
    static void Read(const nlohmann::json& j, UIAnimationClip& out, FieldContext& ctx);
    static nlohmann::json Write(const UIAnimationClip& v, FieldContext& ctx);
};

}  // namespace Engine
