#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "engine/Graph/GraphPath.h"
#include "engine/Math/Vector3.h"

// What route finding found: one path per waypoint pair, their points joined, and whether a
// path request failed.
struct RouteFinderResult {
    std::vector<std::shared_ptr<Engine::GraphPath>> paths;
    std::vector<Engine::Vector3> vectorPath;
    bool pathError = false;
};

using OnRouteFound = std::function<void(RouteFinderResult result)>;
