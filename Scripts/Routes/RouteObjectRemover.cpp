/*
 * Collects the objects whose colliders touch a sphere around any centre-line point of the road
 * network. Despite the method's name, nothing is removed: the scan only returns handles. Each scan
 * looks the network up again and overwrites the roadNetwork field, and without a network the list
 * is empty.
 */
#include "Scripts/Routes/RouteObjectRemover.h"

#include <algorithm>

#include "engine/Physics/Collider.h"
#include "engine/Physics/PhysicsWorld.h"
#include "engine/Roads/Road.h"

void RouteObjectRemover::Reflect(Engine::TypeBuilder<RouteObjectRemover>& t) {
    t.Field("roadNetwork", &RouteObjectRemover::roadNetwork)
        .Field("sphereRadius", &RouteObjectRemover::sphereRadius)
        .Field("tags", &RouteObjectRemover::tags)
        .Field("layerMask", &RouteObjectRemover::layerMask);
}

std::vector<Engine::Handle<Engine::GameObject>> RouteObjectRemover::ScanAndRemove() {
    Engine::Runtime& runtime = gameObject->Owner();
    roadNetwork = runtime.FindObjectOfType<Engine::RoadNetwork>(true);
    std::vector<Engine::Handle<Engine::GameObject>> found;
    if (!roadNetwork)
        return found;
    for (const auto& road : roadNetwork->Roads()) {
        for (const Engine::Vector3& point : road->CenterLinePoints()) {
            for (const auto& collider :
                 runtime.Physics().OverlapSphere(point, sphereRadius, layerMask)) {
                Engine::GameObject* object = collider->gameObject;
                // An empty tag list admits every object; otherwise one exact match is enough.
                const bool tagged =
                    tags.empty() || std::find(tags.begin(), tags.end(), object->tag) != tags.end();
                // Spheres around neighbouring points can overlap and an object can have several
                // colliders, so the same object may turn up many times. The search through the
                // list keeps the first-met order.
                const bool known = std::any_of(found.begin(), found.end(),
                                               [&](const auto& h) { return h.Get() == object; });
                if (tagged && !known)
                    found.push_back(object->Self());
            }
        }
    }
    Engine::Log::Info("Found {} objects along the roads", found.size());
    return found;
}

TAVRIN_REGISTER_COMPONENT(RouteObjectRemover);
