#pragma once

#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/Roads/Road.h"

// The map-editing tool that turns the scene's road network into road splines: one TCB spline
// per route name under a new "RouteSplines", its control points evenly spaced and carrying
// their road piece and width; junction options are re-pointed at the new splines and the
// road point graph is built again. Not used during play.
class RouteMapper : public Engine::Component {
    TAVRIN_COMPONENT(RouteMapper, Engine::Component)
public:
    struct RoadPoint {
        Engine::Handle<Engine::Road> road;
        Engine::Vector3 position;
    };
    struct RoadJob {
        std::string routeName;
        std::vector<RoadPoint> points;
    };

    static void Reflect(Engine::TypeBuilder<RouteMapper>& t);

    bool scanPointGraphAfter = true;
    float minPointDistance = 3.0f;
    float maxPointDistance = 7.0f;

    void Map();
    static float ReverseNumber(float value, float min, float max) { return min + max - value; }

    // The roads grouped by route name, in the order the names first occur: "Name#n" belongs
    // to "Name", and a name with "!" runs backwards.
    static std::vector<RoadJob> GroupRoads(const std::vector<Engine::Handle<Engine::Road>>& roads);
    // Drops points too close to the last kept one and fills long gaps evenly.
    static std::vector<RoadPoint> Respace(const std::vector<RoadPoint>& points, float minDistance,
                                          float maxDistance);

private:
    static int RematchJunctions(Engine::GameObject& routeSplines, bool breaks);
};
