#pragma once

#include "Scripts/Riders/RiderPowerSource.h"

// An online rider, placed by the game server through its RemotePlayer: the local speed model,
// body step, lane and route changes leave it alone, and no trainer reading or template
// override reaches it here: its power, cadence and heart rate are the ones its RemotePlayer
// takes from the server. The world switches its physiology off.
class RemotePowerSource : public RiderPowerSource {
public:
    Kind GetKind() const override { return Kind::Remote; }
    void TakePower(RiderController& rider) const override;
    void TakeLatePower(RiderController&) const override {}
    float Cadence(const RiderController& rider) const override;
    float ForceWpkg(const RiderController& rider, float wpkg) const override;
    bool FollowsServer() const override { return true; }
};
