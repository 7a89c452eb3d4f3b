/*
 * Moves an upright capsule by casting it through the physics world and sliding it along what it
 * hits. SimpleMove keeps a vertical speed under gravity and passes the frame's motion to Move,
 * which works on a local position and writes the transform once at the end. The grounded state
 * left by one Move decides how the next SimpleMove treats its fall speed.
 */
#include "engine/Physics/CharacterController.h"

#include <algorithm>
#include <cmath>

#include "engine/Core/GameObject.h"
#include "engine/Core/Runtime.h"
#include "engine/Core/Time.h"
#include "engine/Math/Mathf.h"
#include "engine/Physics/BulletMath.h"
#include "engine/Physics/PhysicsWorld.h"

namespace Engine {

void CharacterController::Reflect(TypeBuilder<CharacterController>& t) {
    t.Field("radius", &CharacterController::radius)
        .Field("height", &CharacterController::height)
        .Field("slopeLimit", &CharacterController::slopeLimit)
        .Field("skinWidth", &CharacterController::skinWidth)
        .Field("gravity", &CharacterController::gravity)
        .Field("layerMask", &CharacterController::layerMask);
}

std::unique_ptr<btCollisionShape> CharacterController::MakeShape(const Vector3&) {
    const float r = std::max(0.01f, radius);
    return std::make_unique<btCapsuleShape>(r, std::max(0.0f, height - 2.0f * r));
}

// Neither rotation nor scale enters here, so the capsule stays upright whatever the transform's
// pose; the same minimum radius as in MakeShape keeps the two in step.
void CharacterController::EndPoints(const Vector3& position, Vector3& point0,
                                    Vector3& point1) const {
    const float r = std::max(0.01f, radius);
    const float half = std::max(0.0f, height * 0.5f - r);
    const Vector3 middle = position + center;
    point0 = middle - Vector3::up * half;
    point1 = middle + Vector3::up * half;
}

CollisionFlags CharacterController::Move(const Vector3& motion) {
    PhysicsWorld& physics = gameObject->Owner().Physics();
    const Vector3 start = transform->Position();
    Vector3 position = start;
    Vector3 remaining = motion;
    // A unit normal's y is the cosine of the slope: with a limit of 45 degrees this is about
    // 0.707, and a 30 degree slope at 0.866 counts as ground.
    const float groundCos = std::cos(slopeLimit * Mathf::Deg2Rad);
    flags = CollisionFlags::None;
    // Bounds the number of casts in a tight corner; motion left after the last one is dropped.
    for (int slide = 0; slide < MaxSlides; ++slide) {
        const float length = remaining.Magnitude();
        if (length < 1e-6f)
            break;
        const Vector3 direction = remaining / length;
        Vector3 p0, p1;
        EndPoints(position, p0, p1);
        const auto hit = physics.CapsuleCast(p0, p1, std::max(0.01f, radius), direction,
                                             length + skinWidth, layerMask, this);
        if (!hit) {
            position += remaining;
            break;
        }
        // Stops skinWidth short of the surface: a hit at 0.5 with a skin of 0.08 allows 0.42. A
        // surface nearer than the skin gives 0, not a step back.
        const float travel = std::clamp(hit->distance - skinWidth, 0.0f, length);
        position += direction * travel;
        const Vector3 normal = hit->normal;
        if (normal.y >= groundCos)
            flags = flags | CollisionFlags::Below;
        else if (normal.y < -0.7f)
            flags = flags | CollisionFlags::Above;
        else
            flags = flags | CollisionFlags::Sides;
        const Vector3 left = remaining - direction * travel;
        // Removes the part that points into the surface: (1, -1, 0) against a floor with normal
        // (0, 1, 0) leaves (1, 0, 0).
        remaining = left - normal * Vector3::Dot(left, normal);
    }
    transform->SetPosition(position);
    grounded = HasFlag(flags, CollisionFlags::Below);
    const float dt = Time::DeltaTime();
    lastVelocity = dt > 0.0f ? (position - start) / dt : Vector3::zero;
    return flags;
}

bool CharacterController::SimpleMove(const Vector3& speed) {
    const float dt = Time::DeltaTime();
    // Otherwise fall speed would build up while standing and be released at the first ledge. An
    // upward speed is kept.
    if (grounded && verticalSpeed < 0.0f)
        verticalSpeed = 0.0f;
    verticalSpeed += gravity * dt;
    Move(Vector3(speed.x, verticalSpeed, speed.z) * dt);
    return grounded;
}

TAVRIN_REGISTER_COMPONENT(CharacterController);

}  // namespace Engine
