#pragma once

#include "Scripts/Riders/RiderPowerSource.h"

// A computer rider's power: the effort its tactics ask of its physiology, limited by the
// physiology's tank, eased into the rider's watts each frame before the speed model. The
// template's overrides win at the end of the frame.
class EffortPowerSource : public RiderPowerSource {
public:
    Kind GetKind() const override { return Kind::Effort; }
    void TakePower(RiderController& rider) const override;
    void TakeLatePower(RiderController& rider) const override;
};
