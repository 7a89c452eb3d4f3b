#pragma once

#include "engine/Engine.h"

// STAND-IN for a team car of the convoy: the fields the world sets when it places the car, and
// no driving yet, so that the session can list it and templates can name it.
class Car : public Engine::Component {
    TAVRIN_COMPONENT(Car, Engine::Component)
public:
    static void Reflect(Engine::TypeBuilder<Car>& t);

    bool StartedOff = false;  // the follower may move
    int CarNumber = 0;
    int tagBunch = 0;  // index of the bunch to follow
    float carSeparation = 12.0f;
    float tagDistanceBase = 20.0f;
    float startDistanceOnSpline = 0.0f;  // where the follower starts along the route
    Engine::Vector3 roadOffset;
    bool frontCar = false;
};
