#pragma once

namespace Engine {

// An alpha at a time 0..1 of a Gradient.
struct GradientAlphaKey {
    float alpha = 1.0f;
    float time = 0.0f;

    GradientAlphaKey() = default;
    GradientAlphaKey(float alpha, float time) : alpha(alpha), time(time) {}
};

}  // namespace Engine
