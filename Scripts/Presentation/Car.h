#pragma once

#include "Scripts/Presentation/ConvoyVehicle.h"
#include "engine/Engine.h"

// STAND-IN for a team car of the convoy: the fields the world sets when it places the car, and
// no driving yet, so that the session can list it and templates can name it.
class Car : public ConvoyVehicle {
    TAVRIN_COMPONENT(Car, ConvoyVehicle)
public:
    static void Reflect(Engine::TypeBuilder<Car>& t);

    int CarNumber = 0;
    int tagBunch = 0;  // index of the bunch to follow
    float carSeparation = 12.0f;
    float tagDistanceBase = 20.0f;
    bool frontCar = false;
};
