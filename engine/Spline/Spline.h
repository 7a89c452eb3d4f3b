#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/Math/Matrix4x4.h"
#include "engine/Math/Quaternion.h"
#include "engine/Math/Vector3.h"
#include "engine/Spline/ChordTree.h"
#include "engine/Spline/CubicBezier.h"
#include "engine/Spline/SplineInterpolation.h"
#include "engine/Spline/SplinePoint.h"

namespace Engine {

// A curve through control points, with a sampled cache for length, distance and nearest-point
// queries.
//
// Editing (points, settings, the local-to-world snapshot) happens on one thread and takes
// effect on Refresh(), which rebuilds the cache. Every query reads only that cache: it is
// const, touches no mutable state, and is safe from any number of threads as long as nobody
// edits or refreshes the spline meanwhile. The cache is in world space (the local points
// mapped through LocalToWorld()), so lengths and distances are in world units.
//
// Positions along the spline are a TF (0..1) or a distance (0..Length()). A TF is the curve
// parameter: with N segments, control point i sits at TF i / N and the segment starting at
// point i covers TF i / N .. (i + 1) / N. Distances come from a fixed sampling: each segment
// is sampled at SamplesPerSegment() equal parameter steps, the chords are summed in double
// precision, and TF <-> distance interpolates linearly within a chord. Everything is computed
// in one fixed order, so the same points give the same bits on every run.
class Spline {
public:
    static constexpr int DefaultSamplesPerSegment = 10;
    static constexpr int MaxSamplesPerSegment = 1000;

    using PointFactory = std::function<std::shared_ptr<SplinePoint>()>;

    Spline() = default;
    // Points are shared objects that game code may hold; a copy would alias them.
    Spline(const Spline&) = delete;
    Spline& operator=(const Spline&) = delete;
    Spline(Spline&&) noexcept = default;
    Spline& operator=(Spline&&) noexcept = default;

    // ---- Settings (take effect on Refresh) ----
    SplineInterpolation Interpolation() const { return interpolation; }
    void SetInterpolation(SplineInterpolation mode) { interpolation = mode; }
    bool Closed() const { return closed; }
    void SetClosed(bool value) { closed = value; }
    // Spline-wide tension, continuity and bias (TCB); each point's own values add to them.
    float Tension() const { return tension; }
    void SetTension(float value) { tension = value; }
    float Continuity() const { return continuity; }
    void SetContinuity(float value) { continuity = value; }
    float Bias() const { return bias; }
    void SetBias(float value) { bias = value; }
    int SamplesPerSegment() const { return samplesPerSegment; }
    // Clamped to 1..MaxSamplesPerSegment.
    void SetSamplesPerSegment(int samples);
    // Where the spline's local space sits in the world (the owning object's transform).
    const Matrix4x4& LocalToWorld() const { return localToWorld; }
    void SetLocalToWorld(const Matrix4x4& matrix) { localToWorld = matrix; }

    // ---- Control points (live; edits take effect on Refresh) ----
    // Makes the points AddPoint/InsertPoint create: lets game code use a derived point type.
    void SetPointFactory(PointFactory factory) { pointFactory = std::move(factory); }
    int PointCount() const { return static_cast<int>(points.size()); }
    // Throws std::out_of_range for a bad index.
    SplinePoint& Point(int index);
    const SplinePoint& Point(int index) const;
    const std::shared_ptr<SplinePoint>& PointPtr(int index) const;
    // The point cast to a derived type, nullptr when it is not one.
    template <typename T>
    T* PointAs(int index) const {
        return dynamic_cast<T*>(PointPtr(index).get());
    }
    // Index of this very point object, -1 when it is not on this spline.
    int IndexOf(const SplinePoint& point) const;
    SplinePoint& AddPoint(const Vector3& localPosition);
    // Appends a point object made by the caller (a derived type, say).
    SplinePoint& AddPointObject(std::shared_ptr<SplinePoint> point);
    // index may be PointCount() (append).
    SplinePoint& InsertPoint(int index, const Vector3& localPosition);
    void RemovePoint(int index);
    void ClearPoints() { points.clear(); }

    // Rebuilds handles (for automatic points, written back into the points) and the cache.
    void Refresh();
    // Counts the refreshes: whatever was derived from the refreshed state stays valid while
    // this number stays the same.
    std::uint64_t Revision() const { return revision; }

    // ---- Queries on the refreshed state (const, thread-safe) ----
    // Control points at the last refresh.
    int RefreshedPointCount() const { return static_cast<int>(cachedPoints.size()); }
    // The box of the refreshed control points' world positions (the exact coordinates of
    // the extreme points); the origin for a spline without points.
    const Vector3& ControlPointsMin() const { return pointsMin; }
    const Vector3& ControlPointsMax() const { return pointsMax; }
    // Open: one fewer than the points (none for fewer than two); closed: one per point
    // (none for fewer than two).
    int SegmentCount() const { return static_cast<int>(segments.size()); }
    bool IsSegmentStart(int pointIndex) const;
    float Length() const { return length; }

    // Both clamp their input (TF to 0..1, distance to 0..Length()).
    float TFToDistance(float tf) const;
    float DistanceToTF(float distance) const;

    // World-space pose on the curve. An empty spline answers the origin; a single point its
    // position. Rotations look along the tangent with y up; where the curve has no direction
    // (duplicate points) the last valid direction before it is used.
    Vector3 PositionAtTF(float tf) const;
    Vector3 TangentAtTF(float tf) const;
    Quaternion RotationAtTF(float tf) const;
    Vector3 PositionAtDistance(float distance) const;
    Vector3 TangentAtDistance(float distance) const;
    Quaternion RotationAtDistance(float distance) const;

    // The point of the curve nearest to a world point. A tree over the sampling's chords finds
    // every chord whose piece of curve could hold a nearer point than the best found so far;
    // each such chord's parameter is refined on the curve itself (across the join of a closed
    // spline too), and the nearest of them wins, ties going to the earlier parameter.
    struct Nearest {
        float tf = 0.0f;
        float distance = 0.0f;    // along the spline
        Vector3 position;         // on the curve
        float separation = 0.0f;  // from the query point to position
    };
    Nearest FindNearest(const Vector3& worldPoint) const;
    // The same answer, searched first around a TF known to be close (a rider's last place):
    // the usual query of every frame, which then costs little whatever the spline's length.
    Nearest FindNearest(const Vector3& worldPoint, float hintTF) const;
    float NearestTF(const Vector3& worldPoint) const { return FindNearest(worldPoint).tf; }
    float NearestTF(const Vector3& worldPoint, float hintTF) const {
        return FindNearest(worldPoint, hintTF).tf;
    }
    float NearestDistance(const Vector3& worldPoint) const {
        return FindNearest(worldPoint).distance;
    }
    Vector3 NearestPosition(const Vector3& worldPoint) const {
        return FindNearest(worldPoint).position;
    }

    // Index of the control point starting the segment that holds a TF or distance (both
    // clamped; at the very end the last segment's); -1 for a spline without segments, 0 for a
    // single point. On a zero-length segment a distance picks the later point.
    int ControlPointIndexAtTF(float tf) const;
    int ControlPointIndexAtDistance(float distance) const;

    // Refreshed data of one control point (index < RefreshedPointCount(), else
    // std::out_of_range).
    float ControlPointTF(int index) const;
    float ControlPointDistance(int index) const;
    Vector3 ControlPointPosition(int index) const;       // world
    Vector3 ControlPointLocalPosition(int index) const;  // local
    Vector3 HandleIn(int index) const;                   // local, relative to the point
    Vector3 HandleOut(int index) const;
    Vector3 HandleInPosition(int index) const;  // world position of the handle's end
    Vector3 HandleOutPosition(int index) const;
    // Neighbours along the spline (wrapping when closed); -1 at the ends of an open spline.
    int PreviousIndex(int index) const;
    int NextIndex(int index) const;

    // Parameter form of a position: segment index plus fraction, 0..SegmentCount().
    double TFToParameter(float tf) const;
    Vector3 PositionAtParameter(double parameter) const;
    Vector3 TangentAtParameter(double parameter) const;
    double ParameterToDistance(double parameter) const;
    double DistanceToParameter(double distance) const;

private:
    struct CachedPoint {
        Vector3 localPosition;
        Vector3 position;
        Vector3 handleIn;
        Vector3 handleOut;
        Vector3 handleInPosition;
        Vector3 handleOutPosition;
        float tf = 0.0f;
        float distance = 0.0f;
    };
    // The best refined point of a nearest-point search so far.
    struct NearestSearch {
        double cost = 0.0;  // squared distance
        double parameter = 0.0;
    };

    std::shared_ptr<SplinePoint> MakePoint(const Vector3& localPosition) const;
    const CachedPoint& Cached(int index) const;
    int NeighbourIndex(int index, int step) const;  // over the live points
    void ComputeAutoHandles();
    CubicBezier BuildSegment(int index) const;  // local space
    void BuildSamples();
    Vector3 Evaluate(int segment, float u) const;
    void Split(double parameter, int& segment, float& u) const;
    float PointTFValue(int index) const;
    double ChordDistanceSq(const Vector3& p, int chord, double& t) const;
    void BuildPads();
    NearestSearch RefineChord(const Vector3& p, int chord) const;
    Nearest FindNearestFrom(const Vector3& worldPoint, int seedChord) const;

    SplineInterpolation interpolation = SplineInterpolation::CatmullRom;
    bool closed = false;
    float tension = 0.0f;
    float continuity = 0.0f;
    float bias = 0.0f;
    int samplesPerSegment = DefaultSamplesPerSegment;
    Matrix4x4 localToWorld = Matrix4x4::identity;
    PointFactory pointFactory;
    std::vector<std::shared_ptr<SplinePoint>> points;

    // The cache: rebuilt whole by Refresh, read-only otherwise.
    std::vector<CachedPoint> cachedPoints;
    bool cachedClosed = false;
    std::vector<CubicBezier> segments;  // world space
    int cachedSamples = DefaultSamplesPerSegment;
    std::vector<Vector3> samples;        // SegmentCount() * samples + 1
    std::vector<float> sampleDistances;  // cumulative chord length (summed in double)
    std::vector<int> directionChord;     // per chord: nearest chord at or before with length
    std::vector<float> chordPads;        // per chord: how far its piece of curve may stray from it
    ChordTree chordTree;
    float length = 0.0f;
    std::uint64_t revision = 0;
    Vector3 pointsMin;
    Vector3 pointsMax;
};

}  // namespace Engine
