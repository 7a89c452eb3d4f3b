#pragma once

#include "Scripts/World/RiderNametag.h"

// STAND-IN for a rider's name tag: the rider it follows and whether it may show. The name
// tags replace it.
class UINametag : public RiderNametag {
    TAVRIN_COMPONENT(UINametag, RiderNametag)
};
