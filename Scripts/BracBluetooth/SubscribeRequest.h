#pragma once

#include <string>

namespace Kelm::Bluetooth {

// A subscription waiting until the device has reported the characteristic.
struct SubscribeRequest {
    std::string service_uuid;
    std::string charactieristic_uuid;
};

}  // namespace Kelm::Bluetooth
