/*
 * Copies scene data into the runtime spline and back again. ApplyFields pushes the settings and
 * points in and ends in Refresh, which refreshes the spline and reads its values back into the
 * fields, so both sides agree after either call. An edit made straight to a field therefore needs
 * ApplyFields, since a bare Refresh overwrites it with what the spline holds.
 */
#include "engine/Spline/SplineComponent.h"

#include "engine/Core/Transform.h"

namespace Engine {

void SplineComponent::Reflect(TypeBuilder<SplineComponent>& t) {
    t.Field("points", &SplineComponent::points)
        .Field("interpolation", &SplineComponent::interpolation)
        .Field("closed", &SplineComponent::closed)
        .Field("tension", &SplineComponent::tension)
        .Field("continuity", &SplineComponent::continuity)
        .Field("bias", &SplineComponent::bias)
        .Field("samplesPerSegment", &SplineComponent::samplesPerSegment);
}

TAVRIN_REGISTER_COMPONENT(SplineComponent);

void SplineComponent::Awake() {
    ApplyFields();
}

void SplineComponent::ApplyFields() {
    spline.SetInterpolation(interpolation);
    spline.SetClosed(closed);
    spline.SetTension(tension);
    spline.SetContinuity(continuity);
    spline.SetBias(bias);
    spline.SetSamplesPerSegment(samplesPerSegment);
    spline.ClearPoints();
    for (const SplinePoint& source : points) {
        SplinePoint& made = spline.AddPoint(source.position);
        // Base data only: a derived point type keeps its own extra members.
        static_cast<SplinePoint&>(made) = source;
    }
    Refresh();
}

void SplineComponent::Refresh() {
    // Without a transform the spline keeps the matrix it already had.
    if (transform != nullptr)
        spline.SetLocalToWorld(transform->LocalToWorldMatrix());
    spline.Refresh();
    interpolation = spline.Interpolation();
    closed = spline.Closed();
    tension = spline.Tension();
    continuity = spline.Continuity();
    bias = spline.Bias();
    samplesPerSegment = spline.SamplesPerSegment();
    // The list is rebuilt, so references into it end here.
    points.clear();
    points.reserve(static_cast<std::size_t>(spline.PointCount()));
    for (int i = 0; i < spline.PointCount(); ++i)
        points.push_back(spline.Point(i));
}

}  // namespace Engine
