/*
 * Scales radius, height and direction into a Bullet capsule and into the world centres of its end
 * spheres. Both go through WorldRadius and WorldHeight, so shape and end points agree; MakeShape
 * ignores the scale it is given because those two read it from the transform. They fall back to a
 * scale of one without a transform, but EndPoints requires one.
 */
#include "engine/Physics/CapsuleCollider.h"

#include <algorithm>
#include <cmath>

#include "engine/Core/Transform.h"
#include "engine/Physics/BulletMath.h"

namespace Engine {

void CapsuleCollider::Reflect(TypeBuilder<CapsuleCollider>& t) {
    t.Field("radius", &CapsuleCollider::radius)
        .Field("height", &CapsuleCollider::height)
        .Field("direction", &CapsuleCollider::direction);
}

float CapsuleCollider::Component(const Vector3& v, int axis) {
    return std::fabs(axis == 0 ? v.x : axis == 2 ? v.z : v.y);
}

Vector3 CapsuleCollider::Axis() const {
    return direction == 0 ? Vector3::right : direction == 2 ? Vector3::forward : Vector3::up;
}

float CapsuleCollider::WorldRadius() const {
    const Vector3 scale = transform != nullptr ? transform->LossyScale() : Vector3::one;
    const int axis = std::clamp(direction, 0, 2);
    // For direction 1 these are z and x: a scale of (2, 5, 3) turns radius 0.5 into 1.5.
    const float a = Component(scale, (axis + 1) % 3);
    const float b = Component(scale, (axis + 2) % 3);
    return std::max(0.0f, radius * std::max(a, b));
}

float CapsuleCollider::WorldHeight() const {
    const Vector3 scale = transform != nullptr ? transform->LossyScale() : Vector3::one;
    // The floor of two radii keeps the cylinder's length from going negative.
    return std::max(2.0f * WorldRadius(), height * Component(scale, std::clamp(direction, 0, 2)));
}

void CapsuleCollider::EndPoints(Vector3& point0, Vector3& point1) const {
    const Vector3 middle = transform->TransformPoint(center);
    const Vector3 axis = transform->Rotation() * Axis();
    const float half = WorldHeight() * 0.5f - WorldRadius();
    point0 = middle - axis * half;
    point1 = middle + axis * half;
}

std::unique_ptr<btCollisionShape> CapsuleCollider::MakeShape(const Vector3&) {
    const float r = WorldRadius();
    // Bullet measures a capsule between its sphere centres, so height 2 with radius 0.5 leaves 1.
    const float cylinder = WorldHeight() - 2.0f * r;
    if (direction == 0)
        return std::make_unique<btCapsuleShapeX>(r, cylinder);
    if (direction == 2)
        return std::make_unique<btCapsuleShapeZ>(r, cylinder);
    return std::make_unique<btCapsuleShape>(r, cylinder);
}

TAVRIN_REGISTER_COMPONENT(CapsuleCollider);

}  // namespace Engine
