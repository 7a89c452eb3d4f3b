/*
 * Stores devices by id; AddDevice refuses a duplicate before touching the table, while SetDevice
 * makes no such check.
 */
#include "Scripts/BracBluetooth/DeviceStore.h"

#include <stdexcept>

namespace Kelm::Bluetooth {

void DeviceStore::SetDevice(const std::string& id, std::shared_ptr<Device> device) {
    devices.Set(id, std::move(device));
}

void DeviceStore::AddDevice(const std::string& id, std::shared_ptr<Device> device) {
    if (devices.Contains(id))
        throw std::invalid_argument("A device with the id " + id + " is already stored");
    devices.Set(id, std::move(device));
}

// Returns a separate list of shared pointers, so the store may change while a caller walks it.
std::vector<std::shared_ptr<Device>> DeviceStore::GetDevices() const {
    std::vector<std::shared_ptr<Device>> all;
    for (const auto& [id, device] : devices)
        all.push_back(device);
    return all;
}

}  // namespace Kelm::Bluetooth
