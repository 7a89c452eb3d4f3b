#pragma once

#include <functional>
#include <optional>

#include "engine/Math/Ray.h"
#include "engine/Math/Vector3.h"

// The physics ray query the interface needs: the current runtime's collision world, unless a
// test installs a backend of its own.
class PhysicsQuery {
public:
    using RaycastBackend = std::function<std::optional<Engine::Vector3>(const Engine::Ray&, int)>;

    static PhysicsQuery& Instance();

    RaycastBackend backend;

    // The nearest hit point of an unlimited ray against the layers of the mask.
    std::optional<Engine::Vector3> Raycast(const Engine::Ray& ray, int layerMask) const;
};
