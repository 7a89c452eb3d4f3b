#pragma once

#include "engine/Core/Handle.h"
#include "engine/Math/Vector3.h"

namespace Engine {

class Collider;

// Where a ray or sweep met a collider. Queries return it only for a real hit.
struct RaycastHit {
    Vector3 point;
    Vector3 normal;
    float distance = 0.0f;
    Handle<Collider> collider;
};

}  // namespace Engine
