#pragma once

#include <memory>
#include <string>

#include "engine/Bluetooth/BluetoothPlugin.h"

namespace Engine {

// Bluetooth LE through BlueZ over D-Bus (org.bluez): the first adapter's discovery with a
// service filter, device connect and disconnect, the GATT services and characteristics
// BlueZ resolves after connecting, notifications (Value changes), reads and writes. Device
// ids are the devices' addresses. Reports come from the plug-in's own thread, one at a
// time and in order; requests never block the caller. Without a bus or an adapter Bluetooth is
// reported off.
class BlueZPlugin : public BluetoothPlugin {
public:
    // The system bus.
    BlueZPlugin();
    // A bus at a D-Bus address (a private bus with a stand-in BlueZ, for tests).
    explicit BlueZPlugin(std::string busAddress);
    ~BlueZPlugin() override;

    void SetDelegates(BluetoothCallbacks callbacks) override;
    void Initialize() override;
    void Deinitialize() override;
    void PingMe() override;
    void ScanForDevices() override;
    void ScanForDevicesByService(const std::vector<std::string>& serviceUUIDs) override;
    void StopScan() override;
    void ConnectToDevice(const std::string& deviceId) override;
    void DisconnectFromDevice(const std::string& deviceId) override;
    void SubscribeToCharacteristic(const std::string& deviceId, const std::string& serviceUUID,
                                   const std::string& characteristicUUID,
                                   bool shouldSubscribe) override;
    void ReadCharacteristic(const std::string& deviceId, const std::string& serviceUUID,
                            const std::string& characteristicUUID) override;
    void WriteCharacteristic(const std::string& deviceId, const std::string& serviceUUID,
                             const std::string& characteristicUUID, const Bytes& data) override;
    // BlueZ has no client-side notify; a peripheral role is not offered.
    void NotifyCharacteristic(const std::string&, const std::string&, const std::string&,
                              const Bytes&) override {}
    // Control point procedures past their time-out are sent again or given up here.
    void Poll(double realTime) override;

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

}  // namespace Engine
