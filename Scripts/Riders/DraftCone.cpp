/*
 * Turns trigger messages into changes of the rider's draft list. Entering and leaving colliders
 * pass through the same filter, OtherRider, so a collider that could not add a rider does not
 * remove one either. Start must have found the controller first; until then both messages are
 * ignored.
 */
#include "Scripts/Riders/DraftCone.h"

#include "Scripts/Riders/RiderController.h"
#include "Scripts/Riders/RiderSphere.h"

void DraftCone::Reflect(Engine::TypeBuilder<DraftCone>& t) {
    t.Message("OnTriggerEnter", &DraftCone::OnTriggerEnter)
        .Message("OnTriggerExit", &DraftCone::OnTriggerExit);
}

void DraftCone::Start() {
    // Taken from the root, since the cone may sit on a child of the rider object.
    rcontroller = transform->Root().gameObject->GetComponent<RiderController>();
    if (auto collider = gameObject->GetComponent<Engine::Collider>()) {
        collider->triggerLayers = RiderSphere::RiderLayers();
        collider->triggerGroup = TriggerGroup;
    }
}

Engine::Handle<RiderController> DraftCone::OtherRider(
    const Engine::Handle<Engine::Collider>& other) const {
    const Engine::Collider* collider = other.Get();
    // Only a rider's body counts: its triggers (this cone's twins, the avoidance sphere)
    // reach further than the body and would leave the cone at other times.
    if (collider == nullptr || collider->isTrigger || !rcontroller.Alive())
        return nullptr;
    auto rider = collider->transform->Root().gameObject->GetComponent<RiderController>();
    // The cone's own rider is refused, or it would draft behind itself.
    if (!rider.Alive() || rider == rcontroller)
        return nullptr;
    return rider;
}

void DraftCone::OnTriggerEnter(Engine::Handle<Engine::Collider> other) {
    if (auto rider = OtherRider(other))
        rcontroller->AddDraftRider(rider);
}

void DraftCone::OnTriggerExit(Engine::Handle<Engine::Collider> other) {
    if (auto rider = OtherRider(other))
        rcontroller->RemoveDraftRider(rider);
}

TAVRIN_REGISTER_COMPONENT(DraftCone);
