/*
 * Steps the physiology for the rider's power, then applies the power overrides late.
 */
#include "Scripts/Riders/EffortPowerSource.h"

#include "Scripts/Riders/RiderController.h"

void EffortPowerSource::TakePower(RiderController& rider) const {
    StepPhysiology(rider);
}

void EffortPowerSource::TakeLatePower(RiderController& rider) const {
    rider.ApplyPowerOverrides();
}
