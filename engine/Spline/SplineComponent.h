#pragma once

#include <vector>

#include "engine/Core/Component.h"
#include "engine/Spline/Spline.h"
#include "engine/Spline/SplineCodecs.h"

namespace Engine {

// A spline on a scene object. The fields are the spline's scene data; Awake builds the spline
// from them. Code then edits GetSpline() and calls Refresh(), which also writes the spline back
// into the fields so that a copy of the object (Instantiate) gets the same spline.
// The spline lives in the object's local space; Refresh snapshots the object's transform, so
// queries answer in world space and stay valid for other threads until the next Refresh.
class SplineComponent : public Component {
    TAVRIN_COMPONENT(SplineComponent, Component)
public:
    static void Reflect(TypeBuilder<SplineComponent>& t);

    std::vector<SplinePoint> points;
    SplineInterpolation interpolation = SplineInterpolation::CatmullRom;
    bool closed = false;
    float tension = 0.0f;
    float continuity = 0.0f;
    float bias = 0.0f;
    int samplesPerSegment = Spline::DefaultSamplesPerSegment;

    Spline& GetSpline() { return spline; }
    const Spline& GetSpline() const { return spline; }

    // Rebuilds the spline from the fields (points made by the spline's point factory) and
    // refreshes it.
    void ApplyFields();
    // Takes the object's current transform, refreshes the spline and stores it in the fields.
    void Refresh();

protected:
    void Awake() override;

private:
    Spline spline;
};

}  // namespace Engine
