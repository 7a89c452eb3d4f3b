#pragma once

#include "Scripts/Presentation/ConvoyVehicle.h"
#include "engine/Engine.h"

// A team car of the convoy: ahead of its bunch's first rider (front car) or behind its last
// (rear car), tagDistanceBase + carSeparation x CarNumber away (a fifth of the base before
// roll-out, more on descents). Once its rider has finished it shrinks out of view and drives
// on slowly.
class Car : public ConvoyVehicle {
    TAVRIN_COMPONENT(Car, ConvoyVehicle)
public:
    static void Reflect(Engine::TypeBuilder<Car>& t);
    static constexpr double TagEverySeconds = 1;
    static constexpr float BeforeRollOut = 0.2f;

    int CarNumber = 0;
    float carSeparation = 12.0f;
    bool frontCar = false;

    Car() { tagDistanceBase = 20.0f; }
    bool IsFront() const override { return frontCar; }
    float TagDistance() const override;
    bool IsRelocating() const { return speedOffset != 0; }

protected:
    void Update() override;
    double TagEvery() const override { return TagEverySeconds; }
    float SpeedEase() const override { return 2.0f; }
};
