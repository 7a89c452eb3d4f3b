#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Scripts/BracBluetooth/DeviceStore.h"
#include "Scripts/BracBluetooth/ServiceType.h"
#include "engine/Bluetooth/BluetoothPlugin.h"
#include "engine/Core/Handle.h"

class BracBluetoothComponent;

namespace Kelm::Bluetooth {

// The one gateway between the game and the platform's Bluetooth plug-in: forwards requests
// to it, turns its reports into events raised on the main thread, keeps the store of
// discovered devices and one device per sensor role. Created and owned by the Bluetooth
// component; reached everywhere through Vendor::Bluetooth. Main thread only.
class BracBluetoothManager : public std::enable_shared_from_this<BracBluetoothManager> {
public:
    template <typename... Args>
    using Event = std::vector<std::function<void(Args...)>>;
    using Bytes = Engine::BluetoothPlugin::Bytes;
    using Strings = std::vector<std::string>;

    // No plug-in: every request is logged and dropped.
    explicit BracBluetoothManager(std::unique_ptr<Engine::BluetoothPlugin> plugin);
    ~BracBluetoothManager();
    BracBluetoothManager(const BracBluetoothManager&) = delete;
    BracBluetoothManager& operator=(const BracBluetoothManager&) = delete;

    Engine::Handle<BracBluetoothComponent> Component;
    DeviceStore Devices;
    // The role slots, in the order None, Power, Controllable, Heartrate, Speed, Cadence.
    std::vector<std::pair<ServiceType, std::shared_ptr<Device>>> ConnectedDevicesByService;
    bool Enabled = false;
    ServiceType ScanningForService = ServiceType::None;
    bool DisabledWarning = false;

    Event<const std::string&> OnPing;
    Event<bool> OnBluetoothStatusUpdate;
    Event<const std::string&, const std::string&, const Strings&, double> OnDiscoverDevice;
    Event<const std::string&> OnConnectToDevice;
    Event<const std::string&> OnDisconnectFromDevice;
    Event<const std::string&> OnFailConnectToDevice;
    Event<const std::string&, const Strings&> OnDiscoverServices;
    Event<const std::string&, const std::string&, const Strings&> OnDiscoverCharacteristics;
    Event<const std::string&, const std::string&, const std::string&, const Bytes&> OnReceiveData;
    Event<const std::string&, const std::string&, const std::string&, bool>
        OnUpdateNotificationState;

    // Life cycle. Initialize wires the plug-in's reports and starts it; it may be called
    // again while Bluetooth is reported off.
    void Initialize();
    void Deinitialize();
    // Desktop platforms have no run-time Bluetooth permissions: always granted, nothing is
    // asked and the callback is not kept.
    bool RequestPermissions(const std::function<void()>& callback = {});

    // Role slots.
    std::shared_ptr<Device> GetConnectedDevice(ServiceType type) const;
    // Whether the slot holds a device; the device's own Connected flag is not consulted.
    bool IsDeviceConnected(ServiceType type) const { return GetConnectedDevice(type) != nullptr; }
    void SetConnectedDevice(ServiceType type, std::shared_ptr<Device> device);
    // Marks the device not connected and empties every slot that holds it.
    void UnassociateConnectedDevice(Device& device);

    // Requests to the plug-in.
    void PingMe();
    void ScanForDevices();
    void ScanForDevicesByService(const Strings& serviceUUIDs);
    void StopScan();
    void ConnectToDevice(const std::string& deviceId);
    void DisconnectDevice(const std::string& deviceId);
    void SubscribeToCharacteristic(const std::string& deviceId, const std::string& serviceUUID,
                                   const std::string& characteristicUUID, bool shouldSubscribe);
    void ReadCharacteristic(const std::string& deviceId, const std::string& serviceUUID,
                            const std::string& characteristicUUID);
    void WriteCharacteristic(const std::string& deviceId, const std::string& serviceUUID,
                             const std::string& characteristicUUID, const Bytes& data);
    void NotifyCharacteristic(const std::string& deviceId, const std::string& serviceUUID,
                              const std::string& characteristicUUID, const Bytes& data);
    // Lets a back end without a thread of its own do its work (once per frame).
    void Poll(double realTime);

    Engine::BluetoothPlugin* Plugin() const { return plugin.get(); }

private:
    void SetDelegates();
    // The plug-in, or nullptr after logging that there is none.
    Engine::BluetoothPlugin* Bound() const;

    std::unique_ptr<Engine::BluetoothPlugin> plugin;
};

}  // namespace Kelm::Bluetooth
