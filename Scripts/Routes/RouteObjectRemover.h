#pragma once

#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/Roads/RoadNetwork.h"

// A map-editing tool that finds the objects standing on the roads: every collider within a
// sphere around each centre-line point, on the layers of the mask and with one of the tags.
class RouteObjectRemover : public Engine::Component {
    TAVRIN_COMPONENT(RouteObjectRemover, Engine::Component)
public:
    static void Reflect(Engine::TypeBuilder<RouteObjectRemover>& t);

    Engine::Handle<Engine::RoadNetwork> roadNetwork;
    float sphereRadius = 1.0f;
    std::vector<std::string> tags;
    int layerMask = -1;

    // The objects found, each once, in the order first met; the editor decides what to do
    // with them.
    std::vector<Engine::Handle<Engine::GameObject>> ScanAndRemove();
};
