#pragma once

#include "Scripts/Core/Unit.h"
#include "engine/Engine.h"

// The world singleton of the base scene. Only the ride flag and the display units exist so
// far; sessions, scene loading and spawning come with the race world.
class World : public Engine::Component {
    TAVRIN_COMPONENT(World, Engine::Component)
public:
    static World* Instance() { return instance.Get(); }

    // True while a ride or race is running.
    bool InGame() const { return inGame; }
    void SetInGame(bool value) { inGame = value; }

    // The units distances and speeds are shown in (Metric or Imperial).
    Unit UnitMode = Unit::Metric;

protected:
    void Awake() override { Engine::ClaimSingleton(instance, *this); }

private:
    static inline Engine::Handle<World> instance;
    bool inGame = false;
};
