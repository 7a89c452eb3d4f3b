#include "Scripts/Riders/RemotePowerSource.h"

#include "Scripts/Riders/RiderController.h"

void RemotePowerSource::TakePower(RiderController& rider) const {
    StepPhysiology(rider);
}

// Every online rider shows its own cadence, as its remote rider took it from the server (or
// the own trainer); the player's own feels the draft as a trainer rider does.
float RemotePowerSource::Cadence(const RiderController& rider) const {
    return rider.cadence;
}

float RemotePowerSource::ForceWpkg(const RiderController& rider, float wpkg) const {
    return rider.ReadFromDevice() ? DraftedWpkg(rider, wpkg) : wpkg;
}
