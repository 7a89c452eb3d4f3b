/*
 * Answers a control point's questions about its place on its spline: the reads ask RefreshedSpline
 * for the owner's curve, then look up their own index or a neighbour's there. Without a usable
 * curve they give the point's own position, 0 or the zero vector instead.
 */
#include "Scripts/Routes/SplineControlPoint.h"

#include "Scripts/Routes/GameSpline.h"

namespace {
// The refreshed spline of a point, when the point is still on it.
const Engine::Spline* RefreshedSpline(const Engine::Handle<GameSpline>& owner, int index) {
    GameSpline* spline = owner.Get();
    // The index is -1 until a spline sets it, and can lie past the end when the refreshed copy
    // holds fewer points; both must be stopped before an indexed read.
    if (spline == nullptr || index < 0 || index >= spline->GetSpline().RefreshedPointCount())
        return nullptr;
    return &spline->GetSpline();
}
}  // namespace

Engine::Vector3 SplineControlPoint::ThreadSafePosition() const {
    const Engine::Spline* s = RefreshedSpline(spline, index);
    return s != nullptr ? s->ControlPointPosition(index) : position;
}

float SplineControlPoint::TF() const {
    const Engine::Spline* s = RefreshedSpline(spline, index);
    return s != nullptr ? s->ControlPointTF(index) : 0.0f;
}

float SplineControlPoint::Distance() const {
    const Engine::Spline* s = RefreshedSpline(spline, index);
    return s != nullptr ? s->ControlPointDistance(index) : 0.0f;
}

Engine::Vector3 SplineControlPoint::ThreadSafePreviousCpLocalPosition() const {
    const Engine::Spline* s = RefreshedSpline(spline, index);
    if (s == nullptr)
        return position;
    // A negative neighbour index means an open end.
    int previous = s->PreviousIndex(index);
    return s->ControlPointLocalPosition(previous < 0 ? index : previous);
}

Engine::Vector3 SplineControlPoint::ThreadSafeNextCpLocalPosition() const {
    const Engine::Spline* s = RefreshedSpline(spline, index);
    if (s == nullptr)
        return position;
    int next = s->NextIndex(index);
    return s->ControlPointLocalPosition(next < 0 ? index : next);
}

Engine::Vector3 SplineControlPoint::ThreadSafeNextCpLocalPositionFollowUp() const {
    const Engine::Spline* s = RefreshedSpline(spline, index);
    if (s == nullptr)
        return Engine::Vector3::zero;
    int next = s->NextIndex(index);
    if (next < 0)
        return Engine::Vector3::zero;
    // On an open spline of 5 points, index 3 has next point 4 and nothing after it, so point 4 is
    // returned; index 4 gives zero.
    int afterNext = s->NextIndex(next);
    return s->ControlPointLocalPosition(afterNext < 0 ? next : afterNext);
}

Engine::Vector3 SplineControlPoint::NextCpHandleIn() const {
    const Engine::Spline* s = RefreshedSpline(spline, index);
    if (s == nullptr)
        return Engine::Vector3::zero;
    int next = s->NextIndex(index);
    return next < 0 ? Engine::Vector3::zero : s->HandleIn(next);
}
