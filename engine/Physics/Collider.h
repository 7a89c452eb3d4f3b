#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/Core/Component.h"
#include "engine/Core/ComponentType.h"
#include "engine/Core/MathCodecs.h"
#include "engine/Math/Bounds.h"
#include "engine/Math/Quaternion.h"
#include "engine/Math/Vector3.h"

class btCollisionShape;
class btCollisionObject;

namespace Engine {

class PhysicsWorld;

// A collision shape on an object, on the object's layer, moved with its transform. Colliders
// take part in queries while live; a trigger also reports the colliders entering and leaving
// it: its object and the other's receive the messages "OnTriggerEnter" and "OnTriggerExit"
// with the other collider (Handle<Collider>) as argument, after each physics step.
// Main thread only, like every engine object.
class Collider : public Component {
    TAVRIN_COMPONENT(Collider, Component)
public:
    static void Reflect(TypeBuilder<Collider>& t);

    Collider();
    ~Collider() override;

    bool isTrigger = false;
    // For a trigger: the layers (a mask) of the colliders it looks for. A pair of triggers is
    // reported when either looks for the other's layer.
    int triggerLayers = -1;
    // For a trigger: triggers of the same group (any but 0, which is none) are never paired,
    // so no time goes into testing them against each other; each still finds the rest.
    int triggerGroup = 0;
    // The shape's centre in the object's local space.
    Vector3 center = Vector3::zero;

    // Rebuilds the shape after its fields were changed in code.
    void Refresh();
    // The world box around the shape as of the last physics sync.
    Bounds WorldBounds() const;
    // The shape's pose in world space for an object at this position and rotation.
    void ShapePose(const Vector3& position, const Quaternion& rotation, Vector3& shapePosition,
                   Quaternion& shapeRotation) const;

    // The physics world's serial while the collider is registered there (rising in the order
    // colliders became live); 0 otherwise.
    std::uint64_t Serial() const { return serial; }
    // For the physics world: null until the collider is live.
    btCollisionObject* CollisionObject() const { return object.get(); }
    btCollisionShape* CollisionShape() const { return shape.get(); }

protected:
    // The shape for the object's current world scale; null when the fields make no shape.
    virtual std::unique_ptr<btCollisionShape> MakeShape(const Vector3& scale) = 0;
    // The shape's origin in the object's local space (the centre, unless the shape says so).
    virtual Vector3 LocalShapeOrigin() const { return center; }

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class PhysicsWorld;
    // Brings shape, pose and layer up to date; true when the pose or shape changed.
    bool Sync();
    void BuildShape(const Vector3& scale);

    std::unique_ptr<btCollisionShape> shape;
    std::unique_ptr<btCollisionObject> object;
    Vector3 builtScale = Vector3::zero;
    // The object's pose the collision object was last placed for.
    Vector3 syncedPosition = Vector3::zero;
    Quaternion syncedRotation = Quaternion::identity;
    bool shapeDirty = true;
    PhysicsWorld* world = nullptr;
    // The world's serial for this collider while it is registered there; 0 otherwise. Kept
    // here so the trigger pass orders pairs without searching the world's list.
    std::uint64_t serial = 0;
    // For a trigger, during the world's trigger pass: the earlier triggers that found it.
    std::vector<Collider*> pairedBefore;
    // During the world's trigger pass: the mark of the query whose earlier finders this
    // collider is among.
    std::uint64_t pairedMark = 0;
    // During the world's trigger pass: where the collider stands in the world's list.
    std::uint32_t passIndex = 0;
};

}  // namespace Engine
