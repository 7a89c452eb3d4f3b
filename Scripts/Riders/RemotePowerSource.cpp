#include "Scripts/Riders/RemotePowerSource.h"

#include "Scripts/Riders/RiderController.h"

void RemotePowerSource::TakePower(RiderController& rider) const {
    StepPhysiology(rider);
}

// The player's own online rider keeps its measured cadence and feels the draft as a trainer
// rider does; every other online rider shows the modelled cadence.
float RemotePowerSource::Cadence(const RiderController& rider) const {
    return rider.ReadFromDevice() ? rider.cadence : rider.ModelledCadence();
}

float RemotePowerSource::ForceWpkg(const RiderController& rider, float wpkg) const {
    return rider.ReadFromDevice() ? DraftedWpkg(rider, wpkg) : wpkg;
}
