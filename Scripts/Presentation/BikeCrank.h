#pragma once

#include "engine/Engine.h"

class RiderController;

// Turns a bike's crank (and the pedals on it, which the feet follow) at the rider's cadence:
// the cadence of the ride while the rider pedals, none while it freewheels, and the rider's
// own cadence on the spot when its controller is switched off (a preview rider).
class BikeCrank : public Engine::Component {
    TAVRIN_COMPONENT(BikeCrank, Engine::Component)
public:
    // The crank's turn about its axle, degrees in [0, 360); 0 puts the left pedal at the top.
    float angle = 0;

    // Revolutions a minute the crank turns at now.
    float Rpm() const;

protected:
    void Update() override;

private:
    mutable Engine::Handle<RiderController> controller;
    mutable bool searched = false;
};
