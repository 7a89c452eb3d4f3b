/*
 * Turns pairs of positions into path requests on the road graph and gathers the answers into one
 * result. Both FindShortestPath forms go through Request, which first moves each end to its
 * closest control point. CollatePath runs the requests one after another, waiting for each, and
 * RouteFromPath then joins the points and calls the listener.
 */
#include "Scripts/Routes/RouteFinder.h"

#include <stdexcept>

#include "Scripts/Core/Vendor.h"
#include "Scripts/Routes/SplineMaker.h"
#include "Scripts/Routes/WaypointMarker.h"
#include "engine/Graph/PathSeeker.h"

std::shared_ptr<Engine::GraphPath> RouteFinder::Request(
    const Engine::Vector3& start, const Engine::Vector3& end,
    std::function<void(Engine::GraphPath&)> onComplete) {
    const SplineMaker::ControlPointPtr from = SplineMaker::GetClosestControlPoint(start);
    const SplineMaker::ControlPointPtr to = SplineMaker::GetClosestControlPoint(end);
    Engine::PathSeeker* seeker =
        Vendor::Instance() != nullptr ? Vendor::Instance()->seeker.Get() : nullptr;
    if (seeker == nullptr) {
        // Without the data store (tools, tests), the scene's own path-request component.
        seeker = Engine::Runtime::Current().FindObjectOfType<Engine::PathSeeker>().Get();
    }
    if (seeker == nullptr)
        throw std::runtime_error("No path seeker for route finding");
    return seeker->StartPath(from->ThreadSafePosition(), to->ThreadSafePosition(),
                             std::move(onComplete));
}

std::shared_ptr<Engine::GraphPath> RouteFinder::FindShortestPath(const Engine::Vector3& start,
                                                                 const Engine::Vector3& end) {
    return Request(start, end, {});
}

void RouteFinder::FindShortestPath(const Engine::Vector3& start, const Engine::Vector3& end,
                                   OnRouteFound onRouteFound) {
    // The callback is built before the path exists, so it reaches the path through this holder,
    // which is filled after Request returns. A weak pointer is used because a shared one would let
    // the path and its own callback keep each other alive.
    auto holder = std::make_shared<std::weak_ptr<Engine::GraphPath>>();
    auto path = Request(start, end, [holder, onRouteFound](Engine::GraphPath& done) {
        RouteFinderResult res;
        if (auto self = holder->lock())
            res.paths.push_back(self);
        res.pathError = done.error;
        RouteFromPath(std::move(res), onRouteFound);
    });
    *holder = path;
}

void RouteFinder::RouteFromPath(RouteFinderResult res, const OnRouteFound& onRouteFound) {
    // The joined list is rebuilt from the paths, so points already in the result are dropped.
    // Paths of 10 and 12 points give 22.
    res.vectorPath.clear();
    for (const auto& path : res.paths)
        res.vectorPath.insert(res.vectorPath.end(), path->vectorPath.begin(),
                              path->vectorPath.end());
    Engine::Log::Info("Vector path point count: {}", res.vectorPath.size());
    if (onRouteFound)
        onRouteFound(std::move(res));
}

// Both arguments are taken by value because the coroutine still uses them after its first wait,
// when a caller's own objects may be gone.
Engine::Routine RouteFinder::CollatePath(std::vector<Engine::Vector3> waypoints,
                                         OnRouteFound onRouteFound) {
    if (waypoints.size() < 2) {
        Engine::Log::Warning("Route finding needs at least two waypoints, got {}",
                             waypoints.size());
        RouteFromPath(RouteFinderResult{}, onRouteFound);
        co_return;
    }
    Engine::Vector3 start = Vendor::Shift(waypoints);
    Engine::Vector3 next = Vendor::Shift(waypoints);
    RouteFinderResult res;
    while (true) {
        // Each leg starts where the last one ended: waypoints A, B and C give the requests A to B
        // and B to C.
        std::shared_ptr<Engine::GraphPath> path = FindShortestPath(start, next);
        co_await Engine::WaitUntil{[path] { return path->IsDone(); }};
        // A failed leg ends the search, but the legs found before it stay in the result, so a
        // listener can get points together with pathError set.
        if (path->error) {
            Engine::Log::Info("Path collate failed. Path error: True");
            res.pathError = true;
            break;
        }
        res.paths.push_back(path);
        if (waypoints.empty())
            break;
        start = next;
        next = Vendor::Shift(waypoints);
    }
    RouteFromPath(std::move(res), onRouteFound);
}

// Nothing is reordered here. A missing pin is skipped before the first push, which keeps the three
// lists the same length, with one index meaning the same pin in each.
WaypointsSorted RouteFinder::SortWaypoints(
    const std::vector<Engine::Handle<WaypointMarker>>& markers) {
    WaypointsSorted sorted;
    for (const Engine::Handle<WaypointMarker>& marker : markers) {
        const WaypointMarker* pin = marker.Get();
        if (pin == nullptr)
            continue;
        sorted.positions.push_back(pin->mapPosition);
        sorted.markers.push_back(marker);
        sorted.waypointMarkers.push_back(pin->gameObject->Self());
    }
    return sorted;
}
