#pragma once

#include "engine/Physics/Collider.h"

namespace Engine {

// Which sides a character touched during its last move.
enum class CollisionFlags { None = 0, Sides = 1, Above = 2, Below = 4 };
inline CollisionFlags operator|(CollisionFlags a, CollisionFlags b) {
    return static_cast<CollisionFlags>(static_cast<int>(a) | static_cast<int>(b));
}
inline bool HasFlag(CollisionFlags set, CollisionFlags flag) {
    return (static_cast<int>(set) & static_cast<int>(flag)) != 0;
}

// An upright capsule that walks an object over the world: moves are swept against the
// other colliders (triggers ignored) and slide along what they meet; ground flatter than
// `slopeLimit` degrees counts as standing. It is itself a collider others can query.
// Main thread only.
class CharacterController : public Collider {
    TAVRIN_COMPONENT(CharacterController, Collider)
public:
    static constexpr int MaxSlides = 4;
    static void Reflect(TypeBuilder<CharacterController>& t);

    float radius = 0.5f;
    float height = 2.0f;
    float slopeLimit = 45.0f;
    // Kept between the capsule and what it touches.
    float skinWidth = 0.02f;
    float gravity = -9.81f;
    int layerMask = -1;

    // Moves by `motion` (world units) as far as the world allows; returns what was touched.
    CollisionFlags Move(const Vector3& motion);
    // Moves horizontally at `speed` (units per second) for this frame, with gravity; true
    // when the character stands on the ground afterwards.
    bool SimpleMove(const Vector3& speed);

    bool isGrounded() const { return grounded; }
    // The last move's displacement over the frame time.
    Vector3 velocity() const { return lastVelocity; }
    CollisionFlags collisionFlags() const { return flags; }

protected:
    std::unique_ptr<btCollisionShape> MakeShape(const Vector3& scale) override;

private:
    void EndPoints(const Vector3& position, Vector3& point0, Vector3& point1) const;
    bool grounded = false;
    float verticalSpeed = 0.0f;
    Vector3 lastVelocity = Vector3::zero;
    CollisionFlags flags = CollisionFlags::None;
};

}  // namespace Engine
