#pragma once

#include "engine/Engine.h"
#include "engine/Physics/CapsuleCollider.h"
#include "engine/Physics/Physics.h"

// Pushes the rider's body capsule out of other riders' capsules.
class CapsuleColliderSolver : public Engine::Component {
    TAVRIN_COMPONENT(CapsuleColliderSolver, Engine::Component)
public:
    static void Reflect(Engine::TypeBuilder<CapsuleColliderSolver>& t);

    // Riders' body capsules are on this layer alone.
    static constexpr int CollisionLayer = Engine::Physics::LayerMask(18);

    Engine::Handle<Engine::CapsuleCollider> capsuleCollider;
    float avoidSpeed = 10;
    float radiusMultiplier = 1.5f;

    // The sum of the separations of the capsule from every rider capsule it penetrates,
    // querying around `center`; zero when nothing penetrates.
    Engine::Vector3 ResolveFromPoint(const Engine::Vector3& center);
    // The capsule's two end-sphere centres for the given centre.
    void GetCapsulePointsFrom(const Engine::Vector3& center, Engine::Vector3& point0,
                              Engine::Vector3& point1);

protected:
    void Awake() override;

private:
    Engine::CapsuleCollider* Capsule();
};
