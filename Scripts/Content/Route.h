#pragma once

#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "Scripts/Content/DataItem.h"
#include "Scripts/Content/RouteWaypoint.h"
#include "Scripts/Content/WorldScene.h"
#include "engine/Core/Handle.h"
#include "engine/Math/Vector3.h"
#include "engine/Services/JsonVector3.h"

class GameSpline;

namespace Kelm {

class Map;

// A path over a map's roads: its points in riding order, length, climbing, whether it is
// a circuit, and its marked points.
class Route : public DataItem {
public:
    std::string id;  // the file name; not stored
    std::string name;
    std::string mapId;
    float length = 0.0f;     // world units
    float elevation = 0.0f;  // climbing, world units
    bool circuit = false;
    std::vector<RouteWaypoint> waypoints;
    std::vector<Engine::Vector3> vectorPath;

    static void Describe(Engine::JsonFields<Route>& f) {
        f.Base<DataItem>();
        f.Add("name", &Route::name);
        f.Add("mapId", &Route::mapId);
        f.AddInRange("length", &Route::length, 0.0f, std::numeric_limits<float>::max());
        f.AddInRange("elevation", &Route::elevation, 0.0f, std::numeric_limits<float>::max());
        f.Add("circuit", &Route::circuit);
        f.Add("waypoints", &Route::waypoints);
        f.Add("vectorPath", &Route::vectorPath);
    }

    float LengthKm() const;
    float ElevationM() const;
    // Used by the career challenges for their difficulty.
    float Difficulty() const;
    // The store's map of mapId, or null.
    std::shared_ptr<Map> map() const;
    WorldScene GetWorldScene() const;
    // The first waypoint of the type, or none.
    std::optional<RouteWaypoint> SprintPoint() const { return FirstOfType(WaypointType::Sprint); }
    std::optional<RouteWaypoint> KOMPoint() const { return FirstOfType(WaypointType::KOM); }
    // A static spline collated from the route's points, built anew on every call; empty
    // (logged) in a program without the road code.
    Engine::Handle<GameSpline> Spline() const;
    // The road code's collation of points into a spline. It lies above the records, so it
    // hands itself in when its library loads.
    using SplineCollation = Engine::Handle<GameSpline> (*)(const std::vector<Engine::Vector3>&);
    static inline SplineCollation CollateSpline = nullptr;
    void AddWaypoint(WaypointType type, float tf, float distance);
    Route Clone() const { return CloneRecord(*this); }

private:
    std::optional<RouteWaypoint> FirstOfType(WaypointType type) const;
};

}  // namespace Kelm
