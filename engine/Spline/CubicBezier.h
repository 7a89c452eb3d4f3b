#pragma once

#include "engine/Math/Vector3.h"

namespace Engine {

// One cubic segment in Bezier form. Every interpolation mode of a spline is turned into this
// form when the spline refreshes, so all queries evaluate the same way. A linear segment
// (straight lines, and the single point between two coincident control points) is evaluated
// as a straight blend of its ends, so it stays exactly on its line and exactly at its point.
struct CubicBezier {
    Vector3 p0, p1, p2, p3;
    bool linear = false;

    static CubicBezier Line(const Vector3& a, const Vector3& b) {
        const Vector3 step = (b - a) / 3.0f;
        return {a, a + step, b - step, b, true};
    }

    // Exactly p0 at u = 0 and exactly p3 at u = 1.
    Vector3 Evaluate(float u) const {
        const float v = 1.0f - u;
        if (linear)
            return p0 == p3 ? p0 : p0 * v + p3 * u;
        const float b0 = v * v * v;
        const float b1 = 3.0f * v * v * u;
        const float b2 = 3.0f * v * u * u;
        const float b3 = u * u * u;
        return p0 * b0 + p1 * b1 + p2 * b2 + p3 * b3;
    }

    // First derivative with respect to u.
    Vector3 Derivative(float u) const {
        if (linear)
            return p3 - p0;
        const float v = 1.0f - u;
        return (p1 - p0) * (3.0f * v * v) + (p2 - p1) * (6.0f * v * u) + (p3 - p2) * (3.0f * u * u);
    }

    // Squared distance from the curve at u to a point, all in double precision: smooth enough
    // near its minimum for a search to resolve the nearest parameter finely.
    double SquaredDistance(double u, const Vector3& p) const {
        const double v = 1.0 - u;
        double b0 = v * v * v;
        double b1 = 3.0 * v * v * u;
        double b2 = 3.0 * v * u * u;
        double b3 = u * u * u;
        if (linear) {
            b0 = v;
            b1 = 0.0;
            b2 = 0.0;
            b3 = u;
        }
        auto axis = [&](float c0, float c1, float c2, float c3, float q) {
            const double d = c0 * b0 + c1 * b1 + c2 * b2 + c3 * b3 - static_cast<double>(q);
            return d * d;
        };
        return axis(p0.x, p1.x, p2.x, p3.x, p.x) + axis(p0.y, p1.y, p2.y, p3.y, p.y) +
               axis(p0.z, p1.z, p2.z, p3.z, p.z);
    }
};

}  // namespace Engine
