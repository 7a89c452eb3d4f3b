#pragma once

#include <memory>

#include "Scripts/Core/Unit.h"
#include "Scripts/World/Session.h"
#include "engine/Engine.h"

// The world singleton of the base scene. Only the ride flag, the display units and the
// running session exist so far; scene loading and spawning come with the race world.
class World : public Engine::Component {
    TAVRIN_COMPONENT(World, Engine::Component)
public:
    static World* Instance() { return instance.Get(); }

    // True while a ride or race is running.
    bool InGame() const { return inGame; }
    void SetInGame(bool value) { inGame = value; }

    // The units distances and speeds are shown in (Metric or Imperial).
    Unit UnitMode = Unit::Metric;

    // The current ride's session; none outside a ride.
    std::shared_ptr<Session> session;

protected:
    void Awake() override { Engine::ClaimSingleton(instance, *this); }

private:
    static inline Engine::Handle<World> instance;
    bool inGame = false;
};
