#pragma once

#include <optional>

#include "Scripts/Core/GameMode.h"
#include "Scripts/Core/Unit.h"
#include "engine/Engine.h"

// What records, formats and the in-game store ask of the game around them: the units the
// player reads, the side of the front end, and the limits of the ride now running. The world
// answers; without a world, the callers take the front end's answers themselves.
class RideContext : public Engine::Component {
    TAVRIN_COMPONENT(RideContext, Engine::Component)
public:
    static RideContext* Instance() { return instance.Get(); }

    // Metric or Imperial: what Unit::Auto stands for.
    virtual Unit DisplayUnits() const = 0;
    virtual GameMode Mode() const = 0;
    // The developer switch that makes every edit and purchase free.
    virtual bool EditsAreFree() const = 0;
    // The share of a rider's highest FTP the running ride allows (its difficulty); none outside
    // a ride and while the player rides as the team car.
    virtual std::optional<float> PowerCapFactor() const = 0;

protected:
    // The world makes itself the context when it wakes as the one world.
    void ClaimRideContext() { Engine::ClaimSingleton(instance, *this); }

private:
    static inline Engine::Handle<RideContext> instance;
};
