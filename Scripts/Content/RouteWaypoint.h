#pragma once

#include "Scripts/Content/WaypointType.h"
#include "engine/Services/JsonFields.h"

namespace Kelm {

// A marked point of a route: a sprint line, a mountain top or a plain marker.
struct RouteWaypoint {
    float tf = 0.0f;        // position along the route spline, 0..1
    float distance = 0.0f;  // along the spline, in world units
    WaypointType type = WaypointType::None;

    RouteWaypoint() = default;
    RouteWaypoint(WaypointType type, float tf) : tf(tf), type(type) {}

    static void Describe(Engine::JsonFields<RouteWaypoint>& f) {
        f.Add("tf", &RouteWaypoint::tf)
            .Add("distance", &RouteWaypoint::distance)
            .Add("type", &RouteWaypoint::type);
    }
};

}  // namespace Kelm
