#pragma once

#include "engine/Engine.h"

// STAND-IN for the ride session, carrying only what the career records read while a ride
// runs. The race world replaces it.
class Session {
public:
    virtual ~Session() = default;

    // 0..1, 1 unless the race set-up lowered it: scales every rider's FTP cap and the rewards.
    float difficultyPowerMult = 1;
    // The player's own rider in the ride; none when he follows it as the team car.
    Engine::Handle<Engine::GameObject> myPlayer;

    bool PlayingAsTeamCar() const { return !myPlayer; }
};
