#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Scripts/BracBluetooth/Device.h"
#include "Scripts/Core/OrderedTable.h"

namespace Kelm::Bluetooth {

// The devices by id, in the order they were added.
class DeviceStore {
public:
    OrderedTable<std::string, std::shared_ptr<Device>> devices;

    std::shared_ptr<Device> GetDevice(const std::string& id) const { return devices.Get(id); }
    void SetDevice(const std::string& id, std::shared_ptr<Device> device);
    // Throws std::invalid_argument for an id already present.
    void AddDevice(const std::string& id, std::shared_ptr<Device> device);
    void RemoveDevice(const std::string& id) { devices.Remove(id); }
    std::vector<std::shared_ptr<Device>> GetDevices() const;
};

}  // namespace Kelm::Bluetooth
