#pragma once

#include <vector>

#include "engine/Physics/Collider.h"

namespace Engine {

// A triangle mesh in the object's local space: vertices and three indices per triangle.
// Meshes are for static geometry; they overlap convex shapes, not other meshes.
class MeshCollider : public Collider {
    TAVRIN_COMPONENT(MeshCollider, Collider)
public:
    static void Reflect(TypeBuilder<MeshCollider>& t);
    std::vector<Vector3> vertices;
    std::vector<int> triangles;

protected:
    std::unique_ptr<btCollisionShape> MakeShape(const Vector3& scale) override;
};

}  // namespace Engine
