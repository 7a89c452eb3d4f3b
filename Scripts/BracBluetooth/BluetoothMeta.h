#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "Scripts/BracBluetooth/ServiceCharPair.h"
#include "Scripts/BracBluetooth/ServiceType.h"

namespace Kelm::Bluetooth {

// The fixed knowledge of the trainer link: the standard UUIDs it uses and which
// characteristics serve which sensor role.
class BluetoothMeta {
public:
    // Seconds a connection attempt may take.
    static constexpr float ConnectionTimeout = 30.0f;
    // Op codes of the Fitness Machine Control Point.
    static constexpr std::uint8_t FITNESS_MACHINE_REQUEST_CONTROL = 0x00;
    static constexpr std::uint8_t FITNESS_MACHINE_SET_TARGET_RESISTANCE = 0x04;
    static constexpr std::uint8_t FITNESS_MACHINE_RESPONSE_CODE = 0x80;

    static inline const std::string SERVICE_FITNESS_MACHINE =
        "00001826-0000-1000-8000-00805F9B34FB";
    static inline const std::string SERVICE_CYCLING_POWER = "00001818-0000-1000-8000-00805F9B34FB";
    static inline const std::string SERVICE_SPEED_AND_CADENCE =
        "00001816-0000-1000-8000-00805F9B34FB";
    static inline const std::string SERVICE_HEART_RATE = "0000180D-0000-1000-8000-00805F9B34FB";
    static inline const std::string CHARACTERISTIC_POWER_MEASUREMENT =
        "00002A63-0000-1000-8000-00805F9B34FB";
    static inline const std::string CHARACTERISTIC_POWER_FEATURE =
        "00002A65-0000-1000-8000-00805F9B34FB";
    static inline const std::string CHARACTERISTIC_SENSOR_LOCATION =
        "00002A5D-0000-1000-8000-00805F9B34FB";
    static inline const std::string CHARACTERISTIC_INDOOR_BIKE_DATA =
        "00002AD2-0000-1000-8000-00805F9B34FB";
    static inline const std::string CHARACTERISTIC_FITNESS_MACHINE_STATUS =
        "00002ADA-0000-1000-8000-00805F9B34FB";
    static inline const std::string CHARACTERISTIC_HEART_RATE_MEASUREMENT =
        "00002A37-0000-1000-8000-00805F9B34FB";
    static inline const std::string CHARACTERISTIC_CYCLING_SPEED_CADENCE =
        "00002A5B-0000-1000-8000-00805F9B34FB";
    static inline const std::string CHARACTERISTIC_FITNESS_MACHINE_CONTROL_POINT =
        "00002AD9-0000-1000-8000-00805F9B34FB";
    static inline const std::string CHARACTERISTIC_SUPPORTED_RESISTANCE_LEVEL_RANGE =
        "00002AD6-0000-1000-8000-00805F9B34FB";

    // The characteristics to subscribe to when a device takes a role, in order.
    static const std::map<ServiceType, std::vector<ServiceCharPair>> CharacteristicsForServiceType;
    // The characteristics only that role uses, which may be given up with the role.
    static const std::map<ServiceType, std::vector<ServiceCharPair>>
        CharacteristicsForServiceTypeUnique;

    // "2a63" becomes "00002a63-0000-1000-8000-00805F9B34FB" (the short part keeps its
    // case); any text that is not 4 characters long is returned unchanged.
    static std::string ConvertToFullUUID(std::string_view text);
    // The 4 bytes of n, least significant first, zero-padded to 16 bytes and read as a GUID,
    // in the lower-case 8-4-4-4-12 form.
    static std::string CBUUID(int n);
    static std::string Upper(std::string_view text);
};

}  // namespace Kelm::Bluetooth
