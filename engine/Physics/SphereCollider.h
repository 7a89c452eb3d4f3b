#pragma once

#include "engine/Physics/Collider.h"

namespace Engine {

// A sphere; its radius grows with the largest axis of the object's scale.
class SphereCollider : public Collider {
    TAVRIN_COMPONENT(SphereCollider, Collider)
public:
    static void Reflect(TypeBuilder<SphereCollider>& t);
    float radius = 0.5f;

protected:
    std::unique_ptr<btCollisionShape> MakeShape(const Vector3& scale) override;
};

}  // namespace Engine
