/*
 * Asks the shared Bluetooth manager for a connected device in either of two slots; having no
 * manager counts as not paired.
 */
#include "Scripts/UI/PowerSourceCheck.h"

#include "Scripts/BracBluetooth/BracBluetoothManager.h"
#include "Scripts/Core/Vendor.h"

namespace PowerSourceCheck {

bool Paired() {
    using Kelm::Bluetooth::ServiceType;
    const auto* bluetooth = Vendor::Bluetooth;
    return bluetooth != nullptr && (bluetooth->GetConnectedDevice(ServiceType::Power) != nullptr ||
                                    bluetooth->GetConnectedDevice(ServiceType::Speed) != nullptr);
}

}  // namespace PowerSourceCheck
