/*
 * Forwards a characteristic's requests to the Bluetooth manager, walking from the characteristic
 * to its service and on to the device to collect the ids a request needs. No call waits for an
 * answer. Values come back separately through SetData and stay in data until the next report or an
 * Unsubscribe.
 */
#include "Scripts/BracBluetooth/Characteristic.h"

#include "Scripts/BracBluetooth/BluetoothMeta.h"
#include "Scripts/BracBluetooth/BracBluetoothManager.h"
#include "Scripts/BracBluetooth/Device.h"
#include "Scripts/BracBluetooth/Service.h"
#include "Scripts/Core/Vendor.h"

namespace Kelm::Bluetooth {

Device& Characteristic::device() const {
    return service->GetDevice();
}

std::string Characteristic::FullUUID() const {
    return BluetoothMeta::Upper(BluetoothMeta::ConvertToFullUUID(uuid));
}

// The comparisons need the constants in upper-cased full form, because that is the form FullUUID
// produces.
std::string Characteristic::Name() const {
    const std::string full = FullUUID();
    if (full == BluetoothMeta::CHARACTERISTIC_POWER_MEASUREMENT)
        return "Cycling power measurement";
    if (full == BluetoothMeta::CHARACTERISTIC_HEART_RATE_MEASUREMENT)
        return "Heart rate measurement";
    if (full == BluetoothMeta::CHARACTERISTIC_INDOOR_BIKE_DATA)
        return "Indoor bike data";
    if (full == BluetoothMeta::CHARACTERISTIC_CYCLING_SPEED_CADENCE)
        return "Cycling speed cadence measurement";
    return "Unknown (" + full + ")";
}

// The flag is set before the manager is looked up, so GetCharacteristicsSubscribed lists this
// characteristic even when no request could be sent.
void Characteristic::Subscribe() {
    subscribed = true;
    if (BracBluetoothManager* manager = Vendor::Bluetooth)
        manager->SubscribeToCharacteristic(device().id, service->uuid, uuid, true);
}

// The value goes first, so Device::DataOf yields none afterwards rather than a reading that no
// longer updates.
void Characteristic::Unsubscribe() {
    data.reset();
    subscribed = false;
    if (BracBluetoothManager* manager = Vendor::Bluetooth)
        manager->SubscribeToCharacteristic(device().id, service->uuid, uuid, false);
}

void Characteristic::Read() {
    if (BracBluetoothManager* manager = Vendor::Bluetooth)
        manager->ReadCharacteristic(device().id, service->uuid, uuid);
}

void Characteristic::Write(const Bytes& bytes) {
    if (BracBluetoothManager* manager = Vendor::Bluetooth)
        manager->WriteCharacteristic(device().id, service->uuid, uuid, bytes);
}

void Characteristic::Notify(const Bytes& bytes) {
    if (BracBluetoothManager* manager = Vendor::Bluetooth)
        manager->NotifyCharacteristic(device().id, service->uuid, uuid, bytes);
}

}  // namespace Kelm::Bluetooth
