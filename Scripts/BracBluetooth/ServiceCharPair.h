#pragma once

#include <string>

namespace Kelm::Bluetooth {

// One entry of the role tables: a characteristic of a service.
struct ServiceCharPair {
    std::string serviceUUID;
    std::string characteristicUUID;
};

}  // namespace Kelm::Bluetooth
