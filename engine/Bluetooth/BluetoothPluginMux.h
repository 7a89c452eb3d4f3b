#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/Bluetooth/BluetoothPlugin.h"

namespace Engine {

// Several back ends behind one plug-in (real hardware and the simulated trainer side by
// side): scans go to all, a device's requests to the back end that reported it, and
// Bluetooth counts as on while any back end reports it on.
class BluetoothPluginMux : public BluetoothPlugin {
public:
    explicit BluetoothPluginMux(std::vector<std::unique_ptr<BluetoothPlugin>> backEnds);
    // The back ends go first: their threads may report through this object until stopped.
    ~BluetoothPluginMux() override;

    void SetDelegates(BluetoothCallbacks callbacks) override;
    void Initialize() override;
    void Deinitialize() override;
    void PermissionResult(const std::string& permission, bool granted) override;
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
    void NotifyCharacteristic(const std::string& deviceId, const std::string& serviceUUID,
                              const std::string& characteristicUUID, const Bytes& data) override;
    void Poll(double realTime) override;

private:
    // The back end that reported the device, or nullptr.
    BluetoothPlugin* Owner(const std::string& deviceId);

    std::vector<std::unique_ptr<BluetoothPlugin>> backEnds;
    // Written by the back ends' threads.
    std::mutex mutex;
    std::map<std::string, std::size_t> owners;
    std::vector<bool> enabled;
};

}  // namespace Engine
