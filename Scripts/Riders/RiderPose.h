#pragma once

#include "Scripts/Riders/PedalMode.h"
#include "engine/Engine.h"

// What a rider's simulation reads back from the pose its body is drawn in: the pedal mode the
// body shows, the cadence its legs turn at, the bob of its effort on the speed and whether it
// is down on the time-trial bars. The body's animation provides it; a rider without one rides
// as if seated and at its own cadence.
class RiderPose : public Engine::Component {
    TAVRIN_COMPONENT(RiderPose, Engine::Component)
public:
    virtual PedalMode PosePedalMode() const { return PedalMode::Casual; }
    virtual float AnimationCadence() const { return 0.0f; }
    virtual float EffortMotionSpeedFactor() const { return 1.0f; }
    virtual bool InTTBars() const { return false; }
    // A rider moved from outside (an online rider) shows the pedal mode it is told.
    virtual void ShowPedalMode(PedalMode /*mode*/) {}
};
