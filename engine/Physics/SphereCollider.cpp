/*
 * Builds a Bullet sphere from the radius field and the object's scale.
 */
#include "engine/Physics/SphereCollider.h"

#include <algorithm>
#include <cmath>

#include "engine/Physics/BulletMath.h"

namespace Engine {

void SphereCollider::Reflect(TypeBuilder<SphereCollider>& t) {
    t.Field("radius", &SphereCollider::radius);
}

std::unique_ptr<btCollisionShape> SphereCollider::MakeShape(const Vector3& scale) {
    // Mirrored axes count by their size: scale (1, -3, 2) with radius 0.5 gives 1.5.
    const float s = std::max({std::fabs(scale.x), std::fabs(scale.y), std::fabs(scale.z)});
    return std::make_unique<btSphereShape>(std::max(0.0f, radius * s));
}

TAVRIN_REGISTER_COMPONENT(SphereCollider);

}  // namespace Engine
