#pragma once

#include "Scripts/Riders/RiderPowerSource.h"

// An online rider, placed by the game server through its RemotePlayer: the local speed model,
// body step, lane and route changes leave it alone, and no trainer reading or template
// override reaches it here. Until the server's state carries its power, the rider's physiology
// still sets it, as for a computer rider.
class RemotePowerSource : public RiderPowerSource {
public:
    Kind GetKind() const override { return Kind::Remote; }
    void TakePower(RiderController& rider) const override;
    void TakeLatePower(RiderController&) const override {}
    float Cadence(const RiderController& rider) const override;
    float ForceWpkg(const RiderController& rider, float wpkg) const override;
    bool FollowsServer() const override { return true; }
};
