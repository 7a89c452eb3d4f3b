#pragma once

namespace Engine {

// How a spline passes between its control points. Every mode but BSpline passes through
// every control point; BSpline only approaches them.
enum class SplineInterpolation {
    Linear = 0,
    CatmullRom = 1,
    TCB = 2,  // Kochanek-Bartels: tension, continuity and bias shape the tangents
    Bezier = 3,
    BSpline = 4,
};

}  // namespace Engine
