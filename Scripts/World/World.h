#pragma once

#include <memory>

#include "Scripts/World/Session.h"
#include "engine/Engine.h"

// STAND-IN for the world singleton of the base scene: only the running session so far.
class World : public Engine::Component {
    TAVRIN_COMPONENT(World, Engine::Component)
public:
    static World* Instance() { return instance.Get(); }

    // The current ride's session; none outside a ride.
    std::shared_ptr<Session> session;

protected:
    void Awake() override { Engine::ClaimSingleton(instance, *this); }

private:
    static inline Engine::Handle<World> instance;
};
