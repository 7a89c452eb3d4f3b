#pragma once

#include <vector>

#include "engine/Engine.h"
#include "engine/Physics/Collider.h"

class Player;
class RiderAI;
class RiderController;

// The rider's side trigger: riders inside it push the lane away from them, and a rider in
// front pinches the speed through the avoidance coefficient.
class RiderSphere : public Engine::Component {
    TAVRIN_COMPONENT(RiderSphere, Engine::Component)
public:
    static void Reflect(Engine::TypeBuilder<RiderSphere>& t);

    static constexpr float RoadOffsetSpeed = 0.5f;
    static constexpr float NormalizedMph = 25;
    static constexpr float LerpSpeed = 1.2f;
    // The layers riders' colliders are on, seen or hidden: a rider's triggers look for
    // these alone.
    static int RiderLayers();

    Engine::Handle<Player> player;
    Engine::Handle<RiderController> rcontroller;
    std::vector<Engine::Handle<Player>> overlappingPlayers;

    void OnTriggerEnter(Engine::Handle<Engine::Collider> other);
    void OnTriggerExit(Engine::Handle<Engine::Collider> other);
    // The lane speed of a push from a rider riding at `mph`.
    static float PushSpeed(float mph);
    // One physics step of side pushes from the riders inside.
    void Step(float fixedStep);

protected:
    void Start() override;
    void FixedUpdate() override;

private:
    void Bind();
    // The rider's root transform, whose pose is the body's.
    Engine::Transform& RiderTransform() const { return transform->Root(); }
    Engine::Handle<Player> PlayerOf(const Engine::Handle<Engine::Collider>& other) const;
    // The components of each overlapping player that a step reads, found once as it enters,
    // one per entry of overlappingPlayers.
    struct Peer {
        Engine::Handle<RiderAI> ai;
        Engine::Handle<RiderController> controller;
    };
    std::vector<Peer> peers;
    bool bound = false;
};
