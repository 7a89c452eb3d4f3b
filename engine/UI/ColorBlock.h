#pragma once

#include "engine/Core/FieldCodec.h"
#include "engine/Math/Color.h"

namespace Engine {

// The tints of a widget's target graphic per state. The tint shown is the state's colour
// times colorMultiplier (alpha included), reached over fadeDuration seconds by whoever draws.
struct ColorBlock {
    Color normalColor = Color::white;
    Color highlightedColor{0.96f, 0.96f, 0.96f, 1.0f};
    Color pressedColor{0.78f, 0.78f, 0.78f, 1.0f};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
    float colorMultiplier = 1.0f;
    float fadeDuration = 0.1f;

    bool operator==(const ColorBlock&) const = default;
};

// In data: an object with any of the fields above.
template <>
struct FieldCodec<ColorBlock> {
    static void Read(const nlohmann::json& j, ColorBlock& out, FieldContext& ctx);
    static nlohmann::json Write(const ColorBlock& v, FieldContext& ctx);
};

}  // namespace Engine
