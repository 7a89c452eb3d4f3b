/*
 * Derives a route's metric figures, map, scene and spline from its stored fields on each call,
 * keeping no cached result, so edits to those fields show at once.
 */
#include "Scripts/Content/Route.h"

#include <cmath>

#include "Scripts/Content/Map.h"
#include "Scripts/Core/Unit.h"
#include "Scripts/Core/Vendor.h"

namespace Kelm {

float Route::LengthKm() const {
    return length * MetresPerWorldUnit / 1000.0f;
}

float Route::ElevationM() const {
    return elevation * MetresPerWorldUnit;
}

float Route::Difficulty() const {
    // The exponent below 1 makes extra climbing count progressively less: 100 km with 500 m gives
    // (2 + 1.5) * 0.5 = 1.75. Negative climbing would give NaN.
    return (LengthKm() / 50.0f + 1.5f * std::pow(ElevationM() / 500.0f, 0.9f)) * 0.5f;
}

std::shared_ptr<Map> Route::map() const {
    Vendor* vendor = Vendor::Instance();
    if (vendor == nullptr)
        return nullptr;
    return vendor->maps.Get(mapId);
}

WorldScene Route::GetWorldScene() const {
    std::shared_ptr<Map> m = map();
    return m ? WorldScene{m->sceneId, m->name} : WorldScene{};
}

Engine::Handle<GameSpline> Route::Spline() const {
    if (CollateSpline == nullptr) {
        Engine::Log::Error("Route {} has no spline: this program has no road code", id);
        return {};
    }
    return CollateSpline(vectorPath);
}

void Route::AddWaypoint(WaypointType type, float tf, float distance) {
    RouteWaypoint waypoint(type, tf);
    waypoint.distance = distance;
    waypoints.push_back(waypoint);
}

std::optional<RouteWaypoint> Route::FirstOfType(WaypointType type) const {
    // Stored order decides, not tf, so a later-added waypoint nearer the start loses. The caller
    // gets a copy.
    for (const RouteWaypoint& waypoint : waypoints) {
        if (waypoint.type == type)
            return waypoint;
    }
    return std::nullopt;
}

}  // namespace Kelm
