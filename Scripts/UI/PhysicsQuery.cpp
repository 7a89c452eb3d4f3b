#include "Scripts/UI/PhysicsQuery.h"

PhysicsQuery& PhysicsQuery::Instance() {
    static PhysicsQuery query;
    return query;
}

std::optional<Engine::Vector3> PhysicsQuery::Raycast(const Engine::Ray& ray, int layerMask) const {
    if (!backend)
        return std::nullopt;
    return backend(ray, layerMask);
}
