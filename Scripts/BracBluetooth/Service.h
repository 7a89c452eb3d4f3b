#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "Scripts/BracBluetooth/Characteristic.h"
#include "Scripts/Core/OrderedTable.h"

namespace Kelm::Bluetooth {

class Device;

// One GATT service of a device; characteristics are keyed by their upper-cased UUID text.
class Service {
public:
    Service(std::string uuid, Device& device) : uuid(std::move(uuid)), device(&device) {}

    // As reported: full or short form, any case.
    std::string uuid;
    OrderedTable<std::string, std::shared_ptr<Characteristic>> characteristics;

    Device& GetDevice() const { return *device; }
    std::string FullUUID() const;
    std::string Name() const;

    Characteristic* GetCharacteristic(std::string_view characteristicUuid) const;
    void SetCharacteristic(std::string_view characteristicUuid,
                           std::shared_ptr<Characteristic> characteristic);
    void RemoveCharacteristic(std::string_view characteristicUuid);

private:
    Device* device;  // the owner, which outlives it
};

}  // namespace Kelm::Bluetooth
