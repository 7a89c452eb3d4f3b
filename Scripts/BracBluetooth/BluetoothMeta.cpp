/*
 * Fills the role tables that say which characteristics a sensor role subscribes to, and passes the
 * UUID text helpers on to the engine's GattUuid.
 */
#include "Scripts/BracBluetooth/BluetoothMeta.h"

#include <fmt/format.h>

#include "engine/Bluetooth/GattUuid.h"

namespace Kelm::Bluetooth {

using M = BluetoothMeta;

// Several roles share a pair: Indoor Bike Data stands under Power, Cadence and Speed. Controllable
// has an empty list, so giving that role queues no subscription by this table.
const std::map<ServiceType, std::vector<ServiceCharPair>>
    BluetoothMeta::CharacteristicsForServiceType{
        {ServiceType::Power,
         {{M::SERVICE_FITNESS_MACHINE, M::CHARACTERISTIC_INDOOR_BIKE_DATA},
          {M::SERVICE_CYCLING_POWER, M::CHARACTERISTIC_POWER_MEASUREMENT}}},
        {ServiceType::Heartrate,
         {{M::SERVICE_HEART_RATE, M::CHARACTERISTIC_HEART_RATE_MEASUREMENT}}},
        {ServiceType::Cadence,
         {{M::SERVICE_FITNESS_MACHINE, M::CHARACTERISTIC_INDOOR_BIKE_DATA},
          {M::SERVICE_SPEED_AND_CADENCE, M::CHARACTERISTIC_CYCLING_SPEED_CADENCE}}},
        {ServiceType::Speed,
         {{M::SERVICE_FITNESS_MACHINE, M::CHARACTERISTIC_INDOOR_BIKE_DATA},
          {M::SERVICE_SPEED_AND_CADENCE, M::CHARACTERISTIC_CYCLING_SPEED_CADENCE}}},
        {ServiceType::Controllable, {}},
    };

// Indoor Bike Data is missing here because three roles use it, and Cadence and Speed stay empty
// because they also share the speed and cadence pair.
const std::map<ServiceType, std::vector<ServiceCharPair>>
    BluetoothMeta::CharacteristicsForServiceTypeUnique{
        {ServiceType::Power, {{M::SERVICE_CYCLING_POWER, M::CHARACTERISTIC_POWER_MEASUREMENT}}},
        {ServiceType::Heartrate,
         {{M::SERVICE_HEART_RATE, M::CHARACTERISTIC_HEART_RATE_MEASUREMENT}}},
        {ServiceType::Cadence, {}},
        {ServiceType::Speed, {}},
        {ServiceType::Controllable, {}},
    };

std::string BluetoothMeta::ConvertToFullUUID(std::string_view text) {
    return Engine::GattUuid::Full(text);
}

std::string BluetoothMeta::Upper(std::string_view text) {
    return Engine::GattUuid::Upper(text);
}

// 0x180D gives "0000180d-0000-0000-0000-000000000000", which is not the full form of a standard
// UUID. The cast makes a negative n print as its 32-bit pattern, so -1 gives ffffffff.
std::string BluetoothMeta::CBUUID(int n) {
    // A GUID's first field is read little-endian from the bytes, so the 4 bytes of n least
    // significant first make the first field n itself; the rest are zero.
    return fmt::format("{:08x}-0000-0000-0000-000000000000", static_cast<std::uint32_t>(n));
}

}  // namespace Kelm::Bluetooth
