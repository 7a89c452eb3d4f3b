/*
 * Keeps one Bullet collision object in step with an engine transform. Enabling registers the
 * collider with the runtime's PhysicsWorld, which calls Sync; that rebuilds the shape only when it
 * is dirty or the scale changed, then places it through ShapePose. While `world` is null, Refresh
 * and the destructor leave the physics world alone.
 */
#include "engine/Physics/Collider.h"

#include <cmath>

#include "engine/Core/GameObject.h"
#include "engine/Core/Runtime.h"
#include "engine/Physics/BulletMath.h"
#include "engine/Physics/PhysicsWorld.h"

namespace Engine {

void Collider::Reflect(TypeBuilder<Collider>& t) {
    t.Field("isTrigger", &Collider::isTrigger).Field("center", &Collider::center);
}

Collider::Collider() = default;

Collider::~Collider() {
    if (world != nullptr)
        world->Remove(*this);
}

void Collider::Refresh() {
    shapeDirty = true;
    if (world != nullptr)
        world->Resync(*this);
}

void Collider::OnEnable() {
    world = &gameObject->Owner().Physics();
    world->Add(*this);
}

void Collider::OnDisable() {
    if (world != nullptr)
        world->Remove(*this);
    world = nullptr;
}

void Collider::ShapePose(const Vector3& position, const Quaternion& rotation,
                         Vector3& shapePosition, Quaternion& shapeRotation) const {
    const Vector3 scale = transform != nullptr ? transform->LossyScale() : Vector3::one;
    // The offset is scaled before it is rotated. Unrotated at y 5 with scale 2, a local origin of
    // y 1 puts the shape at y 7.
    shapePosition = position + rotation * Vector3::Scale(LocalShapeOrigin(), scale);
    shapeRotation = rotation;
}

Bounds Collider::WorldBounds() const {
    Bounds bounds;
    if (!object || !shape)
        return bounds;
    btVector3 mn, mx;
    shape->getAabb(object->getWorldTransform(), mn, mx);
    bounds.SetMinMax(BulletMath::FromBt(mn), BulletMath::FromBt(mx));
    return bounds;
}

void Collider::BuildShape(const Vector3& scale) {
    // The assignment frees the old shape while `object` still points to it, so
    // PhysicsWorld::SyncEntry takes the object out of the collision world before a rebuild.
    shape = MakeShape(scale);
    builtScale = scale;
    shapeDirty = false;
    if (!object) {
        object = std::make_unique<btCollisionObject>();
        object->setUserPointer(this);
    }
    object->setCollisionShape(shape.get());
    // Bullet's flag is set only here, so it follows a later change of isTrigger at the next
    // rebuild.
    object->setCollisionFlags(isTrigger ? btCollisionObject::CF_NO_CONTACT_RESPONSE : 0);
}

bool Collider::Sync() {
    const Vector3 scale = transform->LossyScale();
    const Vector3 position = transform->Position();
    const Quaternion rotation = transform->Rotation();
    const bool reshape = shapeDirty || !(scale == builtScale);
    if (!reshape && position == syncedPosition && rotation == syncedRotation)
        return false;
    if (reshape)
        BuildShape(scale);
    syncedPosition = position;
    syncedRotation = rotation;
    Vector3 shapePosition;
    Quaternion shapeRotation;
    ShapePose(position, rotation, shapePosition, shapeRotation);
    object->setWorldTransform(BulletMath::Pose(shapePosition, shapeRotation));
    return true;
}

}  // namespace Engine
