/*
 * Makes a Bullet box from its half extents, taking absolute values so that a mirrored scale still
 * gives a positive size: size 2 at scale -3 becomes 3.
 */
#include "engine/Physics/BoxCollider.h"

#include <cmath>

#include "engine/Physics/BulletMath.h"

namespace Engine {

void BoxCollider::Reflect(TypeBuilder<BoxCollider>& t) {
    t.Field("size", &BoxCollider::size);
}

std::unique_ptr<btCollisionShape> BoxCollider::MakeShape(const Vector3& scale) {
    const Vector3 half(std::fabs(size.x * scale.x) * 0.5f, std::fabs(size.y * scale.y) * 0.5f,
                       std::fabs(size.z * scale.z) * 0.5f);
    return std::make_unique<btBoxShape>(BulletMath::ToBt(half));
}

TAVRIN_REGISTER_COMPONENT(BoxCollider);

}  // namespace Engine
