#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "Scripts/Routes/GameSpline.h"
#include "Scripts/Routes/SplineControlPoint.h"
#include "Scripts/Routes/SplineRecord.h"
#include "engine/Engine.h"
#include "engine/Graph/ObjectPointGraph.h"

// Spline utilities of the game: the spline record and checksum, collating points into a
// route spline, linking route control points to the roads, the searches over the road
// splines, geometry and elevation, and the lead-in path. Holds no state; main thread unless
// a function says otherwise.
class SplineMaker {
public:
    using SplineList = std::vector<Engine::Handle<GameSpline>>;
    using ControlPointPtr = std::shared_ptr<SplineControlPoint>;

    // A search that found no control point at all.
    class NotFoundError : public std::runtime_error {
    public:
        using std::runtime_error::runtime_error;
    };

    // ---- The record ----
    static SplineData GetSplineData(const GameSpline& spline);
    static SplineSegment GetSplineSegment(const GameSpline& spline, int index);
    // Throws std::invalid_argument "No spline selected for export." without a spline.
    static std::string SplineToJSON(const GameSpline* spline);
    // The record and its checksum are kept with the spline until it changes.
    static std::string GetChecksum(const GameSpline* spline);
    // The same checksum, the record written on the thread pool (for a long spline whose
    // caller can wait); read the result on the main thread. Throws like SplineToJSON.
    static Engine::Task<std::string> GetChecksumAsync(const GameSpline* spline);
    // A new static spline from a record; throws std::runtime_error on a bad record.
    static Engine::Handle<GameSpline> JSONToSpline(const std::string& text);

    // ---- Collation and linking ----
    static Engine::Handle<GameSpline> CollateIntoSpline(const std::vector<Engine::Vector3>& points);
    // Links every control point to its nearest road control point: the searches run in
    // batches on the thread pool, each batch within LinkFrameBudgetMs of work, and the results
    // are stored in order on the main thread once the batch is done.
    static void UpdateSplineReferences(GameSpline& spline);
    static constexpr double LinkFrameBudgetMs = 4.0;
    static Engine::Task<ControlPointPtr> GetClosestControlPointAsync(
        const Engine::Vector3& position);
    // The road points behind a route's start, in riding order; throws when it cannot find
    // its way (the caller rides without a lead-in).
    static std::vector<Engine::Vector3> GetLeadInVectorPath(
        const std::vector<Engine::Vector3>& mainPath, float distance);
    static constexpr int MaxLeadInHops = 32;
    static constexpr int MaxLeadInSteps = 10000;
    // The widest gap between two roads a lead-in hop bridges, in road widths.
    static constexpr float MaxLeadInHopWidths = 4.0f;

    // ---- Searches over the road splines (safe on the thread pool once the world's list of
    // road splines is filled) ----
    static SplineList GetRouteSplines();
    static ControlPointPtr GetClosestControlPoint(const Engine::Vector3& target,
                                                  const GameSpline* excludeSpline = nullptr);
    static ControlPointPtr GetClosestControlPoint(const Engine::Vector3& target, float radius,
                                                  const GameSpline* excludeSpline);
    static std::vector<ControlPointPtr> GetClosestControlPoints(const Engine::Vector3& target,
                                                                float radius,
                                                                const GameSpline* excludeSpline);
    static ControlPointPtr GetClosestControlPointFromSplines(const Engine::Vector3& target,
                                                             const SplineList& splines);
    static ControlPointPtr GetClosestControlPointByList(const Engine::Vector3& target,
                                                        const GameSpline* excludeSpline);

    // ---- Queries on one spline ----
    static ControlPointPtr GetClosestControlPointOnSpline(const Engine::Vector3& target,
                                                          const GameSpline* spline);
    static Engine::Vector3 GetClosestPointOnSpline(const Engine::Vector3& target,
                                                   const GameSpline* spline);
    static float GetClosestTFOnSpline(const Engine::Vector3& target, GameSpline& spline);
    static float GetClosestDistanceOnSpline(const Engine::Vector3& target, GameSpline& spline);
    static bool GetPointOnSpline(const Engine::Vector3& point, const GameSpline* spline);
    static ControlPointPtr GetSegmentInDirection(const SplineControlPoint& current,
                                                 const Engine::Vector3& direction, float distance);

    // ---- Geometry and elevation ----
    static float GetSplineLength(const GameSpline& spline);
    static float GetSplineElevation(const GameSpline& spline, int start, int end);
    static float GetSplineElevationByTF(const GameSpline& spline, float startTF, float endTF);
    static float GetSplineHeight(const GameSpline& spline, int start, int end);
    static float GetSplineHeight(const GameSpline& spline, float tfStart, float tfEnd);
    static float DistanceBetweenTF(const GameSpline& spline, float tf1, float tf2);
    static float DistanceBetweenPoints(const SplineControlPoint& cp1,
                                       const SplineControlPoint& cp2);
    static Engine::Vector3 PositionAtDistance(const GameSpline& spline, float distance);
    static Engine::Quaternion RotationAtDistance(const GameSpline& spline, float distance);
    static Engine::Vector3 PositionAtTF(const GameSpline& spline, float tf);
    static Engine::Quaternion RotationAtTF(const GameSpline& spline, float tf);
    static std::vector<Engine::Vector3> GetVectorPath(const GameSpline& spline);
    static std::vector<Engine::Vector3> GetPointsOnSplineBetween(const GameSpline& spline,
                                                                 float startTF, float endTF);
    static void Simplify(GameSpline& spline, float minDistance);

    // ---- The road point graph (an editing step; SplineMakerPointGraph.cpp) ----
    // One node per road control point under "AllPoints", linked along the roads and where
    // roads meet; null (and logged) without a point graph in "Graphs".
    static std::shared_ptr<Engine::ObjectPointGraph> CreatePointGraphFromRouteSplines();

    // A vector as the engine writes it: "(x.xx, y.yy, z.zz)".
    static std::string VectorText(const Engine::Vector3& v);

private:
    static std::shared_ptr<const SplineRecordCache::Entry> Record(const GameSpline* spline);
    static ControlPointPtr ClosestOf(const Engine::Vector3& target, const SplineList& splines,
                                     const GameSpline* excludeSpline);
    static Engine::Routine LinkControlPoints(Engine::Handle<GameSpline> spline);
    static ControlPointPtr Candidate(const GameSpline& spline, const Engine::Vector3& target);
    static Engine::Quaternion LookFromPointToNext(const GameSpline& spline, int index);
};
