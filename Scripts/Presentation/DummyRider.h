#pragma once

#include "engine/Engine.h"

class RiderController;

// Spins the wheels of a preview rider that pedals on the spot in the menus: at 90 rpm the
// wheels roll 0.03 a frame.
class DummyRider : public Engine::Component {
    TAVRIN_COMPONENT(DummyRider, Engine::Component)
public:
    Engine::Handle<RiderController> rcontroller;
    // The rider pedals on the spot (a preview keeps it set).
    bool pedalOnSpot = true;

    // The distance the wheels roll in one frame at a cadence (rpm).
    static float DisplacementFor(float cadence);

protected:
    void Start() override;
    void Update() override;
};
