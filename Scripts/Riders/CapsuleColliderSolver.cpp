/*
 * Finds how far a rider's capsule must move to stop overlapping other riders' capsules.
 * ResolveFromPoint gathers neighbours with a widened overlap query around the given centre, then
 * runs the exact penetration test on each and sums the separations. The sum is only returned;
 * nothing here moves the rider.
 */
#include "Scripts/Riders/CapsuleColliderSolver.h"

using Engine::Vector3;

void CapsuleColliderSolver::Reflect(Engine::TypeBuilder<CapsuleColliderSolver>& t) {
    t.Field("capsuleCollider", &CapsuleColliderSolver::capsuleCollider)
        .Field("avoidSpeed", &CapsuleColliderSolver::avoidSpeed)
        .Field("radiusMultiplier", &CapsuleColliderSolver::radiusMultiplier);
}

void CapsuleColliderSolver::Awake() {
    if (!capsuleCollider)
        capsuleCollider = gameObject->GetComponent<Engine::CapsuleCollider>();
}

Engine::CapsuleCollider* CapsuleColliderSolver::Capsule() {
    // Looked up again while the handle is empty, so a call made before Awake still finds the
    // collider.
    if (!capsuleCollider)
        capsuleCollider = gameObject->GetComponent<Engine::CapsuleCollider>();
    return capsuleCollider.Get();
}

void CapsuleColliderSolver::GetCapsulePointsFrom(const Vector3& center, Vector3& point0,
                                                 Vector3& point1) {
    const Engine::CapsuleCollider* c = Capsule();
    // Half the distance between the end-sphere centres: height 2 and radius 0.5 give 2 / 2 - 0.5 =
    // 0.5. Without a collider both points fall on the centre.
    const float half = c != nullptr ? c->WorldHeight() / 2 - c->WorldRadius() : 0.0f;
    const Vector3 up = transform->Up() * half;
    point0 = center + up;
    point1 = center - up;
}

Vector3 CapsuleColliderSolver::ResolveFromPoint(const Vector3& center) {
    Engine::CapsuleCollider* own = Capsule();
    if (own == nullptr)
        return Vector3::zero;
    Vector3 p0, p1;
    GetCapsulePointsFrom(center, p0, p1);
    Engine::PhysicsWorld& physics = Engine::Physics::World();
    const auto hits =
        physics.OverlapCapsule(p0, p1, own->WorldRadius() * radiusMultiplier, CollisionLayer,
                               Engine::QueryTriggerInteraction::Ignore);
    const Engine::Transform& ownRoot = transform->Root();
    Vector3 sum = Vector3::zero;
    for (const auto& hit : hits) {
        const auto* other = dynamic_cast<const Engine::CapsuleCollider*>(hit.Get());
        // Skips the rider's own capsules, found by the shared root, which would otherwise push it
        // away from itself.
        if (other == nullptr || other == own || &other->transform->Root() == &ownRoot)
            continue;
        Vector3 direction;
        float distance = 0;
        // The query radius is scaled by radiusMultiplier but this test uses the real shapes, so a
        // rider that is merely near adds nothing.
        if (physics.ComputePenetration(*own, own->transform->Position(), own->transform->Rotation(),
                                       *other, other->transform->Position(),
                                       other->transform->Rotation(), direction, distance))
            sum += direction * distance;
    }
    return sum;
}

TAVRIN_REGISTER_COMPONENT(CapsuleColliderSolver);
