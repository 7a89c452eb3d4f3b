/*
 * Chooses a rider's power source and holds the behaviour the sources share. KindFor reads the
 * rider's data, Make builds the matching object, and StepPhysiology passes the frame to
 * RiderEngine::StepEffort, which writes the controller's watts.
 */
#include "Scripts/Riders/RiderPowerSource.h"

#include "Scripts/Riders/EffortPowerSource.h"
#include "Scripts/Riders/RemotePowerSource.h"
#include "Scripts/Riders/RiderController.h"
#include "Scripts/Riders/RiderEngine.h"
#include "Scripts/Riders/TrainerPowerSource.h"
#include "Scripts/World/Player.h"

float RiderPowerSource::Cadence(const RiderController& rider) const {
    return rider.ModelledCadence();
}

float RiderPowerSource::ForceWpkg(const RiderController& /*rider*/, float wpkg) const {
    return wpkg;
}

RiderPowerSource::Kind RiderPowerSource::KindFor(const RiderController& rider) {
    // Tested before the device, so a remote rider stays Remote whatever ReadFromDevice says.
    if (const Player* p = rider.player.Get(); p != nullptr && p->IsRemote)
        return Kind::Remote;
    return rider.ReadFromDevice() ? Kind::Trainer : Kind::Effort;
}

std::unique_ptr<RiderPowerSource> RiderPowerSource::Make(Kind kind) {
    switch (kind) {
        case Kind::Trainer:
            return std::make_unique<TrainerPowerSource>();
        case Kind::Remote:
            return std::make_unique<RemotePowerSource>();
        case Kind::Effort:
            break;
    }
    return std::make_unique<EffortPowerSource>();
}

void RiderPowerSource::StepPhysiology(RiderController& rider) {
    if (RiderEngine* physiology = rider.engine.Get();
        physiology != nullptr && physiology->IsActiveAndEnabled())
        physiology->StepEffort(rider);
}

float RiderPowerSource::DraftedWpkg(const RiderController& rider, float wpkg) {
    const float advantage = rider.DraftAdvantage();
    // An advantage of 0.8 turns 4 w/kg into 5. Zero or less leaves the power unchanged and avoids
    // the division.
    return advantage > 0.0f ? wpkg / advantage : wpkg;
}
