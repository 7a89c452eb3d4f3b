/*
 * Keeps riders from riding through each other by steering them apart and slowing the one behind.
 * Trigger events keep a list of the players inside the sphere, and each physics step goes through
 * it, pushing this rider's lane away from each neighbour and easing its AvoidanceCoeff, a factor
 * on speed. Bind has to run before either, as it finds the rider's own components and sets up the
 * collider as a trigger.
 */
#include "Scripts/Riders/RiderSphere.h"

#include <algorithm>

#include "Scripts/Content/Tuner.h"
#include "Scripts/Riders/CapsuleColliderSolver.h"
#include "Scripts/Riders/RiderAI.h"
#include "Scripts/Riders/RiderController.h"
#include "Scripts/World/Player.h"
#include "Scripts/World/RemotePlayer.h"
#include "engine/Math/Mathf.h"

using Engine::Vector3;

namespace {

RemotePlayer* RemoteOf(const RiderController& rider) {
    const Player* p = rider.player.Get();
    return p != nullptr ? p->remotePlayer.Get() : nullptr;
}

}  // namespace

void RiderSphere::Reflect(Engine::TypeBuilder<RiderSphere>& t) {
    t.Message("OnTriggerEnter", &RiderSphere::OnTriggerEnter)
        .Message("OnTriggerExit", &RiderSphere::OnTriggerExit);
}

int RiderSphere::RiderLayers() {
    return Engine::Physics::LayerMask(Player::PlayerLayer) |
           Engine::Physics::LayerMask(Player::InvisibleLayer) |
           CapsuleColliderSolver::CollisionLayer;
}

void RiderSphere::Start() {
    Bind();
}

void RiderSphere::Bind() {
    // Start and both trigger handlers call this, so a trigger that arrives before Start still
    // finds the handles set; the flag makes later calls free.
    if (bound)
        return;
    bound = true;
    Engine::GameObject& root = *RiderTransform().gameObject;
    player = root.GetComponent<Player>();
    rcontroller = root.GetComponent<RiderController>();
    if (auto collider = gameObject->GetComponent<Engine::Collider>()) {
        collider->isTrigger = true;
        collider->triggerLayers = RiderLayers();
    }
}

Engine::Handle<Player> RiderSphere::PlayerOf(const Engine::Handle<Engine::Collider>& other) const {
    const Engine::Collider* c = other.Get();
    if (c == nullptr)
        return nullptr;
    Engine::Handle<Player> p = c->transform->Root().gameObject->GetComponent<Player>();
    // The rider's own colliders can touch the sphere too; they lead back to the same player and
    // are dropped.
    if (!p || p == player)
        return nullptr;
    return p;
}

void RiderSphere::OnTriggerEnter(Engine::Handle<Engine::Collider> other) {
    Bind();
    if (auto p = PlayerOf(other)) {
        overlappingPlayers.push_back(p);
        // Stored at the same index as the player above, so Step need not look the components up
        // every physics step. The two lists have to grow and shrink together.
        peers.push_back({p->gameObject->GetComponent<RiderAI>(),
                         p->gameObject->GetComponent<RiderController>()});
    }
}

void RiderSphere::OnTriggerExit(Engine::Handle<Engine::Collider> other) {
    Bind();
    const auto p = PlayerOf(other);
    if (!p)
        return;
    const auto it = std::find(overlappingPlayers.begin(), overlappingPlayers.end(), p);
    if (it == overlappingPlayers.end())
        return;
    // The peer goes first: both the size comparison and the index rely on overlappingPlayers still
    // holding the entry.
    if (peers.size() == overlappingPlayers.size())
        peers.erase(peers.begin() + (it - overlappingPlayers.begin()));
    overlappingPlayers.erase(it);
    // Full speed returns at once, even with other riders still inside; the next Step eases it down
    // again if one of them is in front.
    if (RiderController* rc = rcontroller.Get())
        rc->AvoidanceCoeff = 1;
}

float RiderSphere::PushSpeed(float mph) {
    // Written as a negated test so that a NaN speed also takes the fixed slow push.
    if (!(mph >= 15.0f))
        return 0.3f;
    // Above 30 mph the push stops growing, so 45 mph pushes as hard as 30.
    return std::min(mph, 30.0f) / NormalizedMph * RoadOffsetSpeed;
}

void RiderSphere::FixedUpdate() {
    Step(Engine::Time::FixedDeltaTime());
}

void RiderSphere::Step(float fixedStep) {
    RiderController* self = rcontroller.Get();
    if (overlappingPlayers.empty() || self == nullptr || !self->avoidanceEnabled)
        return;
    const Engine::Transform& body = RiderTransform();
    const bool placedByServer = self->PowerSource().FollowsServer();
    const float pinch = Kelm::Tuner::Instance() ? Kelm::Tuner::Instance()->pinchCoeff : 0.2f;
    // Entries put in by other means than a trigger have no peer: theirs are looked up.
    const bool peered = peers.size() == overlappingPlayers.size();
    // The body is not moved by the pushes (they move the lane): its pose holds for the loop.
    const Vector3 position = body.Position();
    const Vector3 forward = body.Forward();
    const Vector3 right = body.Right();
    for (std::size_t i = 0; i < overlappingPlayers.size(); ++i) {
        const Player* other = overlappingPlayers[i].Get();
        // A player that no longer exists can still be listed; its entry is passed over here.
        if (other == nullptr)
            continue;
        const RiderAI* ai =
            peered ? peers[i].ai.Get() : other->gameObject->GetComponent<RiderAI>().Get();
        const RiderController* oc = peered
                                        ? peers[i].controller.Get()
                                        : other->gameObject->GetComponent<RiderController>().Get();
        if (ai == nullptr || !ai->StartedRiding() || oc == nullptr || !oc->avoidanceEnabled)
            continue;
        const Vector3 towards = other->transform->Position() - position;
        const bool inFront = Vector3::Dot(forward, towards) > 0;
        const bool onRight = Vector3::Dot(right, towards) > 0;
        // Scaled by the other rider's speed, not this one's, and by the step length, so the shift
        // does not depend on the physics rate. It points along positive x unless the neighbour is
        // on the right.
        Vector3 push(PushSpeed(oc->speedMph()) * fixedStep, 0, 0);
        if (onRight)
            push = -push;
        // An online rider's lane is the server's: the push goes to its remote rider's own
        // avoidance, added to the server's road offset.
        if (!placedByServer)
            self->AddAvoidance(push);
        else if (RemotePlayer* remote = RemoteOf(*self))
            remote->AddAvoidance(push);
        // With a pinch of 0.2, a rider in front draws the factor towards 0.8; one beside or behind
        // draws it back to 1.
        const float target = inFront ? 1.0f - pinch : 1.0f;
        // Runs once per neighbour, so with one ahead and one behind the factor settles between the
        // two targets.
        self->AvoidanceCoeff +=
            (target - self->AvoidanceCoeff) * Engine::Mathf::Clamp01(fixedStep * LerpSpeed);
    }
}

TAVRIN_REGISTER_COMPONENT(RiderSphere);
