#pragma once

#include "engine/Math/Color.h"

namespace Engine {

// A colour at a time 0..1 of a Gradient. Only r, g and b are used; alpha has its own keys.
struct GradientColorKey {
    Color color;
    float time = 0.0f;

    GradientColorKey() = default;
    GradientColorKey(const Color& color, float time) : color(color), time(time) {}
};

}  // namespace Engine
