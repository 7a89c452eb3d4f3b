#pragma once

#include <string>

#include "engine/Engine.h"

// A named marker placed in a scene by hand; it has no behaviour.
class Waypoint : public Engine::Component {
    TAVRIN_COMPONENT(Waypoint, Engine::Component)
public:
    static void Reflect(Engine::TypeBuilder<Waypoint>& t) {
        t.Field("routeName", &Waypoint::routeName);
    }
    std::string routeName;
};
