#pragma once

#include "engine/Math/Vector3.h"

namespace Engine {

// One cubic segment in Bezier form. Every interpolation mode of a spline is turned into this
// form when the spline refreshes, so all queries evaluate the same way.
struct CubicBezier {
    Vector3 p0, p1, p2, p3;

    // Bernstein form: exactly p0 at u = 0 and exactly p3 at u = 1.
    Vector3 Evaluate(float u) const {
        const float v = 1.0f - u;
        const float b0 = v * v * v;
        const float b1 = 3.0f * v * v * u;
        const float b2 = 3.0f * v * u * u;
        const float b3 = u * u * u;
        return p0 * b0 + p1 * b1 + p2 * b2 + p3 * b3;
    }

    // First derivative with respect to u.
    Vector3 Derivative(float u) const {
        const float v = 1.0f - u;
        return (p1 - p0) * (3.0f * v * v) + (p2 - p1) * (6.0f * v * u) + (p3 - p2) * (3.0f * u * u);
    }
};

}  // namespace Engine
