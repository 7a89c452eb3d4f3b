#pragma once

#include "engine/Physics/Collider.h"

namespace Engine {

// A box of `size` in the object's local space, scaled with the object.
class BoxCollider : public Collider {
    TAVRIN_COMPONENT(BoxCollider, Collider)
public:
    static void Reflect(TypeBuilder<BoxCollider>& t);
    Vector3 size = Vector3::one;

protected:
    std::unique_ptr<btCollisionShape> MakeShape(const Vector3& scale) override;
};

}  // namespace Engine
