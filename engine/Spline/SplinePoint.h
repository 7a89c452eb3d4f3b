#pragma once

#include "engine/Math/Vector3.h"

namespace Engine {

// One control point of a spline. Positions and handles are in the spline's local space;
// handles are offsets from the point. Game code may derive its own control point type from
// this one and hand it to the spline (Spline::AddPointObject, or a point factory).
class SplinePoint {
public:
    SplinePoint() = default;
    explicit SplinePoint(const Vector3& localPosition) : position(localPosition) {}
    SplinePoint(const SplinePoint&) = default;
    SplinePoint& operator=(const SplinePoint&) = default;
    virtual ~SplinePoint() = default;

    Vector3 position;
    // Bezier handles, relative to the point. With autoHandles on, every refresh of the spline
    // recomputes both from the neighbouring points (see Spline::Refresh), whatever was set.
    Vector3 handleIn;
    Vector3 handleOut;
    bool autoHandles = true;
    // Tension, continuity and bias at the start and at the end of the segment this point
    // starts; added to the spline-wide values (TCB interpolation only).
    float startTension = 0.0f;
    float startContinuity = 0.0f;
    float startBias = 0.0f;
    float endTension = 0.0f;
    float endContinuity = 0.0f;
    float endBias = 0.0f;

    // Sets a handle; with mirror the other handle becomes its opposite. Neither changes
    // autoHandles: turn that off to keep hand-set handles through a refresh.
    void SetHandleIn(const Vector3& handle, bool mirror = false) {
        handleIn = handle;
        if (mirror)
            handleOut = -handle;
    }
    void SetHandleOut(const Vector3& handle, bool mirror = false) {
        handleOut = handle;
        if (mirror)
            handleIn = -handle;
    }
};

}  // namespace Engine
