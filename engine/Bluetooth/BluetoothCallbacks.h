#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace Engine {

// What a Bluetooth LE plug-in reports. A back end may call these on any thread, one at a
// time and in the order things happened; receivers move the work to their own thread.
// Ids and UUIDs are texts; UUIDs are compared upper-cased in their full form.
struct BluetoothCallbacks {
    using Strings = std::vector<std::string>;
    using Bytes = std::vector<std::uint8_t>;

    std::function<void(const std::string& message)> OnPing;
    std::function<void(bool enabled)> OnBluetoothStatusUpdate;
    std::function<void(const std::string& deviceId, const std::string& name,
                       const Strings& serviceUUIDs, double rssi)>
        OnDiscoverDevice;
    std::function<void(const std::string& deviceId)> OnConnectToDevice;
    std::function<void(const std::string& deviceId)> OnDisconnectFromDevice;
    std::function<void(const std::string& deviceId)> OnFailConnectToDevice;
    std::function<void(const std::string& deviceId, const Strings& serviceUUIDs)>
        OnDiscoverServices;
    std::function<void(const std::string& deviceId, const std::string& serviceUUID,
                       const Strings& characteristicUUIDs)>
        OnDiscoverCharacteristics;
    // Characteristic before service, as the plug-in reports them.
    std::function<void(const std::string& deviceId, const std::string& characteristicUUID,
                       const std::string& serviceUUID, const Bytes& data)>
        OnReceiveData;
    std::function<void(const std::string& deviceId, const std::string& characteristicUUID,
                       const std::string& serviceUUID, bool isEnabled)>
        OnUpdateNotificationState;
};

}  // namespace Engine
