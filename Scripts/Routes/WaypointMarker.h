#pragma once

#include "Scripts/Content/WaypointType.h"
#include "engine/Engine.h"

// A pin of the route editor laid over the map (the start and finish pins carry one too): its
// point on the map, the point before its last drop, its kind and its place on the route.
class WaypointMarker : public Engine::Component {
    TAVRIN_COMPONENT(WaypointMarker, Engine::Component)
public:
    static void Reflect(Engine::TypeBuilder<WaypointMarker>& t);

    Engine::Vector3 mapPosition;
    Engine::Vector3 mapPositionOld;
    Kelm::WaypointType type = Kelm::WaypointType::Marker;
    // A pin just inserted: its first drop always counts.
    bool isNew = false;
    float tfOnSpline = 0.0f;
    float distanceOnSpline = 0.0f;

    // Writes the number into the child text "Number".
    void SetNumber(int n);
};
