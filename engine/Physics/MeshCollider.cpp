/*
 * Builds a Bullet triangle mesh from indexed vertices, with the object's scale multiplied into
 * each corner. Bad indices yield no shape at all rather than a partial mesh.
 */
#include "engine/Physics/MeshCollider.h"

#include "engine/Core/GameObject.h"
#include "engine/Core/Log.h"
#include "engine/Physics/BulletMath.h"

namespace Engine {

namespace {

// The mesh shape keeps the triangles it was made from.
struct OwnedMeshShape : btBvhTriangleMeshShape {
    // The base is constructed first and builds its tree from the triangles, so they must all be
    // added by then. Moving the pointer afterwards leaves the mesh at the same address, which the
    // base keeps using.
    explicit OwnedMeshShape(std::unique_ptr<btTriangleMesh> triangles)
        : btBvhTriangleMeshShape(triangles.get(), true), mesh(std::move(triangles)) {}
    std::unique_ptr<btTriangleMesh> mesh;
};

}  // namespace

void MeshCollider::Reflect(TypeBuilder<MeshCollider>& t) {
    t.Field("vertices", &MeshCollider::vertices).Field("triangles", &MeshCollider::triangles);
}

std::unique_ptr<btCollisionShape> MeshCollider::MakeShape(const Vector3& scale) {
    // An empty list quietly means no shape; a count such as 7 is logged as well.
    if (triangles.empty() || triangles.size() % 3 != 0) {
        if (!triangles.empty())
            Log::Error("Mesh collider of {}: triangle indices not in threes", gameObject->name);
        return nullptr;
    }
    auto mesh = std::make_unique<btTriangleMesh>();
    for (std::size_t i = 0; i < triangles.size(); i += 3) {
        btVector3 corner[3];
        for (std::size_t k = 0; k < 3; ++k) {
            const int index = triangles[i + k];
            // The sign is tested before the cast, which would turn -1 into a huge index. With 4
            // vertices, index 4 already fails.
            if (index < 0 || static_cast<std::size_t>(index) >= vertices.size()) {
                Log::Error("Mesh collider of {}: vertex index {} out of range", gameObject->name,
                           index);
                return nullptr;
            }
            corner[k] =
                BulletMath::ToBt(Vector3::Scale(vertices[static_cast<std::size_t>(index)], scale));
        }
        mesh->addTriangle(corner[0], corner[1], corner[2]);
    }
    return std::make_unique<OwnedMeshShape>(std::move(mesh));
}

TAVRIN_REGISTER_COMPONENT(MeshCollider);

}  // namespace Engine
