#pragma once

#include <vector>

#include "engine/Engine.h"

class WaypointMarker;

// The editor's waypoint pins in route order: their map positions, the pins and their objects.
struct WaypointsSorted {
    std::vector<Engine::Vector3> positions;
    std::vector<Engine::Handle<WaypointMarker>> markers;
    std::vector<Engine::Handle<Engine::GameObject>> waypointMarkers;
};
