/*
 * Answers ray queries through one shared instance, asking the installed backend first and the
 * runtime's physics otherwise.
 */
#include "Scripts/UI/PhysicsQuery.h"

#include "engine/Core/Runtime.h"
#include "engine/Physics/PhysicsWorld.h"

PhysicsQuery& PhysicsQuery::Instance() {
    static PhysicsQuery query;
    return query;
}

std::optional<Engine::Vector3> PhysicsQuery::Raycast(const Engine::Ray& ray, int layerMask) const {
    if (backend)
        return backend(ray, layerMask);
    // With no runtime there is no world to hit, so the caller gets the same answer as for a miss.
    if (!Engine::Runtime::HasCurrent())
        return std::nullopt;
    const auto hit = Engine::Runtime::Current().Physics().Raycast(
        ray, Engine::PhysicsWorld::MaxQueryDistance, layerMask);
    return hit ? std::optional<Engine::Vector3>(hit->point) : std::nullopt;
}
