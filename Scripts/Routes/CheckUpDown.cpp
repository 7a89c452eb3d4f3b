/*
 * Finds the surface under or over an object by raycast and settles the object on it. Start runs
 * Check once when autoCheck is set, and Update repeats it at the routineCheck interval. Check
 * moves the transform to the hit point first; the tag rule, the tilt and the local offset follow
 * in that order, each working from the pose the step before left.
 */
#include "Scripts/Routes/CheckUpDown.h"

#include <cmath>

#include "engine/Physics/Collider.h"
#include "engine/Physics/PhysicsWorld.h"
#include "engine/Render/Renderer.h"

using Engine::Quaternion;
using Engine::Ray;
using Engine::Vector3;

void CheckUpDown::Reflect(Engine::TypeBuilder<CheckUpDown>& t) {
    t.Field("autoCheck", &CheckUpDown::autoCheck)
        .Field("routineCheck", &CheckUpDown::routineCheck)
        .Field("matchNormal", &CheckUpDown::matchNormal)
        .Field("advancedMatchNormalLR", &CheckUpDown::advancedMatchNormalLR)
        .Field("lrMult", &CheckUpDown::lrMult)
        .Field("rayOffset", &CheckUpDown::rayOffset)
        .Field("offsetLocal", &CheckUpDown::offsetLocal)
        .Field("layerMask", &CheckUpDown::layerMask)
        .Field("destroyIfCollidesWithTag", &CheckUpDown::destroyIfCollidesWithTag)
        .Field("renderer", &CheckUpDown::renderer);
}

void CheckUpDown::Start() {
    if (autoCheck)
        Check();
}

void CheckUpDown::Update() {
    if (routineCheck <= 0.0f || Engine::Time::TimeSinceStart() - lastRoutineCheck <= routineCheck)
        return;
    // A hidden renderer postpones the check without touching lastRoutineCheck, so an overdue check
    // runs in the first frame it is visible again. With no renderer set, the interval alone
    // decides.
    if (const Engine::Renderer* shown = renderer.Get(); shown != nullptr && !shown->IsVisible())
        return;
    Check();
    lastRoutineCheck = Engine::Time::TimeSinceStart();
}

bool CheckUpDown::CheckIfCollidesWith(const Engine::RaycastHit& hit) {
    if (destroyIfCollidesWithTag.empty())
        return false;
    const Engine::Collider* collider = hit.collider.Get();
    if (collider == nullptr)
        return false;
    Engine::GameObject& other = *collider->gameObject;
    // Anything under the same root counts as this object, so its own colliders cannot trigger the
    // tag rule.
    if (&other == gameObject || &other.transform.Root() == &transform->Root())
        return false;
    // The tag may sit on the collider's object or on its root; either one is enough.
    if (other.tag != destroyIfCollidesWithTag &&
        other.transform.Root().gameObject->tag != destroyIfCollidesWithTag)
        return false;
    gameObject->Owner().Destroy(*gameObject);
    return true;
}

bool CheckUpDown::Check() {
    Engine::PhysicsWorld& physics = gameObject->Owner().Physics();
    const auto cast = [&](const Vector3& from, const Vector3& direction) {
        return physics.Raycast(Ray(from, direction), Engine::PhysicsWorld::MaxQueryDistance,
                               layerMask);
    };
    // rayOffset is added along the world axes, whichever way the object is turned.
    std::optional<Engine::RaycastHit> hit = cast(transform->Position() + rayOffset, Vector3::down);
    bool plainHit = true;
    if (hit) {
        transform->SetPosition(hit->point);
        // True here still means a surface was found; the remaining steps are skipped because the
        // object is being destroyed.
        if (CheckIfCollidesWith(*hit))
            return true;
        if (advancedMatchNormalLR) {
            plainHit = false;
            // The position is now the ground point, so the side rays start rayOffset from there.
            // If either misses, the roll stays as it was, and matchNormal is not used instead
            // because plainHit is already false.
            const Vector3 from = transform->Position() + rayOffset;
            const Vector3 side = transform->Right() * lrMult;
            const auto right = cast(from + side, Vector3::down);
            const auto left = cast(from - side, Vector3::down);
            if (right && left) {
                if (CheckIfCollidesWith(*right) || CheckIfCollidesWith(*left))
                    return true;
                // Roll so the line from the left hit to the right one lies flat on the ground.
                const Vector3 local = transform->LocalEulerAngles();
                // Rotate adds to the present rotation, so the old roll is cleared first; otherwise
                // repeated checks would pile one roll on another.
                transform->SetLocalEulerAngles({local.x, local.y, 0.0f});
                const Vector3 across = right->point - left->point;
                const float flat = std::hypot(across.x, across.z);
                // If the right hit is 1 higher than the left over a flat distance of 1, this gives
                // -45, then 315; the turn by -315 equals +45 and lifts the right side.
                float pitch = -std::atan2(across.y, flat) * 57.29578f;
                if (pitch < 0.0f)
                    pitch += 360.0f;
                transform->Rotate(Vector3(0.0f, 0.0f, -pitch));
            }
        }
    } else {
        hit = cast(transform->Position() + rayOffset, Vector3::up);
        if (!hit)
            return false;
        transform->SetPosition(hit->point);
        if (CheckIfCollidesWith(*hit))
            return true;
    }
    // The cross product is perpendicular to both vectors: right (1,0,0) with a level normal
    // (0,1,0) gives forward (0,0,1), and a sloping normal tips it along the slope.
    if (plainHit && matchNormal)
        transform->SetForward(Vector3::Cross(transform->Right(), hit->normal));
    // Applied last, so the offset follows the object's new orientation.
    transform->SetPosition(transform->Position() + transform->TransformDirection(offsetLocal));
    return true;
}

TAVRIN_REGISTER_COMPONENT(CheckUpDown);
