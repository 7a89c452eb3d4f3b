#pragma once

#include <memory>
#include <vector>

#include "Scripts/Routes/RouteFinderResult.h"
#include "Scripts/Routes/WaypointsSorted.h"
#include "engine/Engine.h"
#include "engine/Graph/GraphPath.h"

// Finds routes along the roads: one shortest path on the road point graph per pair of
// consecutive waypoints, each between the road control points nearest to them, joined into
// one list of points. Main thread only.
class RouteFinder {
public:
    // The route through all waypoints in order, reported once through onRouteFound. Fewer
    // than two waypoints report an empty route (with a warning).
    static Engine::Routine CollatePath(std::vector<Engine::Vector3> waypoints,
                                       OnRouteFound onRouteFound);
    // One path request between the road control points nearest to the two positions;
    // throws SplineMaker::NotFoundError without road splines.
    static std::shared_ptr<Engine::GraphPath> FindShortestPath(const Engine::Vector3& start,
                                                               const Engine::Vector3& end);
    static void FindShortestPath(const Engine::Vector3& start, const Engine::Vector3& end,
                                 OnRouteFound onRouteFound);
    // The editor's waypoint pins in the order given, with their map positions; missing pins
    // are left out. The route spline plays no part: the pins' order is the route's order.
    static WaypointsSorted SortWaypoints(
        const std::vector<Engine::Handle<WaypointMarker>>& markers);
    // Joins the paths' points in order (the joint points twice) and reports the result.
    static void RouteFromPath(RouteFinderResult res, const OnRouteFound& onRouteFound);

private:
    static std::shared_ptr<Engine::GraphPath> Request(
        const Engine::Vector3& start, const Engine::Vector3& end,
        std::function<void(Engine::GraphPath&)> onComplete);
};
