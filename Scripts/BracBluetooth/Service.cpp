/*
 * Answers lookups of a service's characteristics and gives its UUID in normalised form. The table
 * methods all upper-case the UUID they get, so they agree on the key whatever the caller's case.
 */
#include "Scripts/BracBluetooth/Service.h"

#include "Scripts/BracBluetooth/BluetoothMeta.h"

namespace Kelm::Bluetooth {

// Expanding first and upper-casing last gives one spelling per service, which
// Device::CheckSubscribeQueue relies on when it compares.
std::string Service::FullUUID() const {
    return BluetoothMeta::Upper(BluetoothMeta::ConvertToFullUUID(uuid));
}

std::string Service::Name() const {
    if (uuid == BluetoothMeta::SERVICE_CYCLING_POWER)
        return "Cycling power meter";
    if (uuid == BluetoothMeta::SERVICE_FITNESS_MACHINE)
        return "Fitness machine";
    if (uuid == BluetoothMeta::SERVICE_SPEED_AND_CADENCE)
        return "Cycling speed cadence";
    if (uuid == BluetoothMeta::SERVICE_HEART_RATE)
        return "Heart rate monitor";
    return "Unknown (" + FullUUID() + ")";
}

// "2a37" finds an entry stored as "2A37", but not one stored under the full UUID, because the text
// is not expanded.
Characteristic* Service::GetCharacteristic(std::string_view characteristicUuid) const {
    return characteristics.Get(BluetoothMeta::Upper(characteristicUuid)).get();
}

void Service::SetCharacteristic(std::string_view characteristicUuid,
                                std::shared_ptr<Characteristic> characteristic) {
    characteristics.Set(BluetoothMeta::Upper(characteristicUuid), std::move(characteristic));
}

void Service::RemoveCharacteristic(std::string_view characteristicUuid) {
    characteristics.Remove(BluetoothMeta::Upper(characteristicUuid));
}

}  // namespace Kelm::Bluetooth
