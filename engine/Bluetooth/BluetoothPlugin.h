#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/Bluetooth/BluetoothCallbacks.h"

namespace Engine {

// The platform's Bluetooth LE plug-in: requests go in, reports come back through the
// callbacks set with SetDelegates. Requests are called on the main thread and return at
// once; their outcome arrives later as a report.
//
// What a back end promises: after Initialize the adapter state is reported, and again when
// it changes; a scan by services reports each matching device (again and again, refreshing
// its signal strength) until StopScan; a connect ends in a connect or a fail report; after
// connecting the back end discovers the services by itself and reports them, then one
// characteristic report per service; subscribed notifications and read results arrive as
// received data; a disconnect or a lost link ends in a disconnect report. Subscriptions
// asked for before the back end knows the characteristic are kept and sent once it does.
// A write to a Fitness Machine Control Point takes control of the machine first (the
// standard's Request Control with indications on); the machine's responses arrive as
// received data on the control point.
class BluetoothPlugin {
public:
    using Bytes = std::vector<std::uint8_t>;

    virtual ~BluetoothPlugin() = default;

    virtual void SetDelegates(BluetoothCallbacks callbacks) = 0;
    virtual void Initialize() = 0;
    virtual void Deinitialize() = 0;
    // Desktop platforms grant Bluetooth access without asking; only mobile ones have
    // run-time permissions.
    virtual void PermissionResult(const std::string& /*permission*/, bool /*granted*/) {}

    virtual void PingMe() = 0;
    virtual void ScanForDevices() = 0;
    virtual void ScanForDevicesByService(const std::vector<std::string>& serviceUUIDs) = 0;
    virtual void StopScan() = 0;
    virtual void ConnectToDevice(const std::string& deviceId) = 0;
    virtual void DisconnectFromDevice(const std::string& deviceId) = 0;
    virtual void SubscribeToCharacteristic(const std::string& deviceId,
                                           const std::string& serviceUUID,
                                           const std::string& characteristicUUID,
                                           bool shouldSubscribe) = 0;
    virtual void ReadCharacteristic(const std::string& deviceId, const std::string& serviceUUID,
                                    const std::string& characteristicUUID) = 0;
    virtual void WriteCharacteristic(const std::string& deviceId, const std::string& serviceUUID,
                                     const std::string& characteristicUUID, const Bytes& data) = 0;
    virtual void NotifyCharacteristic(const std::string& deviceId, const std::string& serviceUUID,
                                      const std::string& characteristicUUID, const Bytes& data) = 0;

    // Called once per frame on the main thread with the real time in seconds; back ends
    // without a thread of their own do their work here.
    virtual void Poll(double /*realTime*/) {}
};

}  // namespace Engine
