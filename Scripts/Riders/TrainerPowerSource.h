#pragma once

#include "Scripts/Riders/RiderPowerSource.h"

// The player on the trainer: the session's own rider, or a rider set to read the trainer (a
// preview). Its power, heart rate and cadence are the trainer's readings, taken at the end of
// each frame for the next; its physiology does not drive it. The template's overrides win.
class TrainerPowerSource : public RiderPowerSource {
public:
    Kind GetKind() const override { return Kind::Trainer; }
    // Nothing: the readings arrive in the late step.
    void TakePower(RiderController&) const override {}
    void TakeLatePower(RiderController& rider) const override;
    float Cadence(const RiderController& rider) const override;
    float ForceWpkg(const RiderController& rider, float wpkg) const override;

private:
    // The trainer's readings into the rider's watts, heart rate and cadence: the race set-up's
    // power bonus, the roll-out limit before the start, a cadence assumed while power comes in
    // without one.
    static void ReadReadings(RiderController& rider);
};
