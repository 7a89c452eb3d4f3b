#pragma once

#include <array>

#include "engine/Math/Bounds.h"
#include "engine/Math/Matrix4x4.h"
#include "engine/Math/Plane.h"

namespace Engine {

// The six planes (left, right, bottom, top, near, far) of a view-projection matrix, normals
// pointing inwards.
struct Frustum {
    std::array<Plane, 6> planes;

    static Frustum FromMatrix(const Matrix4x4& viewProjection);
    // Conservative box test: false only when the box lies wholly outside one plane.
    bool Intersects(const Bounds& box) const;
};

}  // namespace Engine
