#pragma once

#include "engine/Engine.h"
#include "engine/Physics/Collider.h"

class RiderController;

// The trigger in front of a rider: keeps the rider's draft list to the riders inside it.
class DraftCone : public Engine::Component {
    TAVRIN_COMPONENT(DraftCone, Engine::Component)
public:
    static void Reflect(Engine::TypeBuilder<DraftCone>& t);

    // The cones' trigger group: a cone keeps only riders' bodies and nothing else on its
    // object listens for triggers, so cones are never tested against each other.
    static constexpr int TriggerGroup = 1;

    Engine::Handle<RiderController> rcontroller;

    void OnTriggerEnter(Engine::Handle<Engine::Collider> other);
    void OnTriggerExit(Engine::Handle<Engine::Collider> other);

protected:
    void Start() override;

private:
    // The other collider's rider, when it is one and not this cone's own.
    Engine::Handle<RiderController> OtherRider(const Engine::Handle<Engine::Collider>& other) const;
};
