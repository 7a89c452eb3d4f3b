/*
 * Stands between the game and the platform's Bluetooth plug-in. Commands go down to the plug-in
 * through Bound, and events come back through the callbacks made by Raise, which call the
 * registered handlers on the main thread. The manager also records which device fills each sensor
 * role and tells the component when one is assigned. A shared_ptr must own it before Initialize is
 * called, because the callbacks find it through a weak pointer.
 */
#include "Scripts/BracBluetooth/BracBluetoothManager.h"

#include <fmt/format.h>

#include "Scripts/BracBluetooth/BracBluetoothComponent.h"
#include "Scripts/Core/MainThreadDispatcher.h"
#include "engine/Core/Log.h"

namespace Kelm::Bluetooth {

namespace {

// Raises an event on the main thread with the arguments the plug-in's thread captured, as
// long as the manager still lives. Handlers run over a copy: one may register another.
template <typename... Args>
auto Raise(std::weak_ptr<BracBluetoothManager> weak,
           BracBluetoothManager::Event<Args...> BracBluetoothManager::*event) {
    // The arguments arrive by reference and are copied into the inner lambda, so they last until
    // the main thread gets to them, whatever the plug-in does with its own.
    return [weak, event](const std::remove_cvref_t<Args>&... args) {
        MainThreadDispatcher::RunOnMainThread([weak, event, args...] {
            // Locking here drops events that outlived the manager and keeps it alive until the
            // last handler has returned.
            std::shared_ptr<BracBluetoothManager> manager = weak.lock();
            if (!manager)
                return;
            const auto handlers = (*manager).*event;
            for (const auto& handler : handlers)
                handler(args...);
        });
    };
}

}  // namespace

// The roles get their slots here because GetConnectedDevice and SetConnectedDevice only walk
// existing ones: a role without a slot would stay empty whatever is assigned to it.
BracBluetoothManager::BracBluetoothManager(std::unique_ptr<Engine::BluetoothPlugin> plugin)
    : ConnectedDevicesByService{{ServiceType::None, nullptr},
                                {ServiceType::Power, nullptr},
                                {ServiceType::Controllable, nullptr},
                                {ServiceType::Heartrate, nullptr},
                                {ServiceType::Speed, nullptr},
                                {ServiceType::Cadence, nullptr}},
      plugin(std::move(plugin)) {}

BracBluetoothManager::~BracBluetoothManager() {
    // Takes the callbacks out of the plug-in while the manager goes away. Events still waiting for
    // the main thread do nothing, since their weak pointer no longer locks.
    if (plugin)
        plugin->SetDelegates({});
}

// Logs an error and gives nullptr when there is no plug-in, so the commands below are then skipped
// without failing.
Engine::BluetoothPlugin* BracBluetoothManager::Bound() const {
    if (!plugin)
        Engine::Log::Error("Bluetooth plug-in is not available");
    return plugin.get();
}

void BracBluetoothManager::Initialize() {
    if (Engine::BluetoothPlugin* bound = Bound()) {
        RequestPermissions();
        // The callbacks go in before the plug-in starts, so that an event raised during its start
        // finds them.
        SetDelegates();
        bound->Initialize();
    }
}

void BracBluetoothManager::Deinitialize() {
    if (Engine::BluetoothPlugin* bound = Bound())
        bound->Deinitialize();
}

bool BracBluetoothManager::RequestPermissions(const std::function<void()>&) {
    return true;
}

void BracBluetoothManager::SetDelegates() {
    // A shared_ptr here would close a cycle, with the manager owning the plug-in and the plug-in's
    // callbacks owning the manager, and neither would be freed.
    const std::weak_ptr<BracBluetoothManager> weak = weak_from_this();
    using M = BracBluetoothManager;
    Engine::BluetoothCallbacks callbacks;
    callbacks.OnPing = Raise(weak, &M::OnPing);
    callbacks.OnBluetoothStatusUpdate = Raise(weak, &M::OnBluetoothStatusUpdate);
    callbacks.OnDiscoverDevice = Raise(weak, &M::OnDiscoverDevice);
    callbacks.OnConnectToDevice = Raise(weak, &M::OnConnectToDevice);
    callbacks.OnDisconnectFromDevice = Raise(weak, &M::OnDisconnectFromDevice);
    callbacks.OnFailConnectToDevice = Raise(weak, &M::OnFailConnectToDevice);
    callbacks.OnDiscoverServices = Raise(weak, &M::OnDiscoverServices);
    callbacks.OnDiscoverCharacteristics = Raise(weak, &M::OnDiscoverCharacteristics);
    callbacks.OnReceiveData = Raise(weak, &M::OnReceiveData);
    callbacks.OnUpdateNotificationState = Raise(weak, &M::OnUpdateNotificationState);
    // Used without a test: Initialize calls this only after Bound has returned a plug-in.
    plugin->SetDelegates(std::move(callbacks));
}

std::shared_ptr<Device> BracBluetoothManager::GetConnectedDevice(ServiceType type) const {
    for (const auto& [slot, device] : ConnectedDevicesByService) {
        if (slot == type)
            return device;
    }
    return nullptr;
}

void BracBluetoothManager::SetConnectedDevice(ServiceType type, std::shared_ptr<Device> device) {
    for (auto& [slot, held] : ConnectedDevicesByService) {
        if (slot == type)
            held = device;
    }
    // Told after the slot is filled, so the component already finds the new device under its role.
    // Other slots are left alone, so one device can fill several roles.
    if (BracBluetoothComponent* component = Component.Get())
        component->OnConnectedDevice(type, device);
}

// Clears each role whose device has the same id, even if it is another Device object, and does not
// tell the component. The caller needs its own hold on the device, since clearing a slot can
// release it while the loop still reads its id.
void BracBluetoothManager::UnassociateConnectedDevice(Device& device) {
    device.Connected = false;
    for (auto& [slot, held] : ConnectedDevicesByService) {
        if (held && held->id == device.id)
            held = nullptr;
    }
}

void BracBluetoothManager::PingMe() {
    if (Engine::BluetoothPlugin* bound = Bound())
        bound->PingMe();
}

void BracBluetoothManager::ScanForDevices() {
    if (Engine::BluetoothPlugin* bound = Bound()) {
        // An exception from this scan is logged and ends here; the other commands let one pass to
        // their caller.
        try {
            bound->ScanForDevices();
        } catch (const std::exception& e) {
            Engine::Log::Error("Scan for devices failed: {}", e.what());
        }
    }
}

void BracBluetoothManager::ScanForDevicesByService(const Strings& serviceUUIDs) {
    if (Engine::BluetoothPlugin* bound = Bound())
        bound->ScanForDevicesByService(serviceUUIDs);
}

void BracBluetoothManager::StopScan() {
    if (Engine::BluetoothPlugin* bound = Bound())
        bound->StopScan();
}

// Only sends the request. No role changes here; SetConnectedDevice fills one.
void BracBluetoothManager::ConnectToDevice(const std::string& deviceId) {
    Engine::BluetoothPlugin* bound = Bound();
    if (bound == nullptr)
        return;
    if (deviceId.empty()) {
        Engine::Log::Error("Invalid connect to device ID: {}", deviceId);
        return;
    }
    bound->ConnectToDevice(deviceId);
}

// The roles keep the device until UnassociateConnectedDevice clears them.
void BracBluetoothManager::DisconnectDevice(const std::string& deviceId) {
    Engine::BluetoothPlugin* bound = Bound();
    if (bound == nullptr)
        return;
    if (deviceId.empty()) {
        Engine::Log::Error("Invalid disconnect from device ID: {}", deviceId);
        return;
    }
    bound->DisconnectFromDevice(deviceId);
}

void BracBluetoothManager::SubscribeToCharacteristic(const std::string& deviceId,
                                                     const std::string& serviceUUID,
                                                     const std::string& characteristicUUID,
                                                     bool shouldSubscribe) {
    if (Engine::BluetoothPlugin* bound = Bound())
        bound->SubscribeToCharacteristic(deviceId, serviceUUID, characteristicUUID,
                                         shouldSubscribe);
}

void BracBluetoothManager::ReadCharacteristic(const std::string& deviceId,
                                              const std::string& serviceUUID,
                                              const std::string& characteristicUUID) {
    if (Engine::BluetoothPlugin* bound = Bound())
        bound->ReadCharacteristic(deviceId, serviceUUID, characteristicUUID);
}

void BracBluetoothManager::WriteCharacteristic(const std::string& deviceId,
                                               const std::string& serviceUUID,
                                               const std::string& characteristicUUID,
                                               const Bytes& data) {
    if (Engine::BluetoothPlugin* bound = Bound())
        bound->WriteCharacteristic(deviceId, serviceUUID, characteristicUUID, data);
}

void BracBluetoothManager::NotifyCharacteristic(const std::string& deviceId,
                                                const std::string& serviceUUID,
                                                const std::string& characteristicUUID,
                                                const Bytes& data) {
    if (Engine::BluetoothPlugin* bound = Bound())
        bound->NotifyCharacteristic(deviceId, serviceUUID, characteristicUUID, data);
}

void BracBluetoothManager::Poll(double realTime) {
    // Tested directly and not through Bound, which would log an error at each poll when there is
    // no plug-in.
    if (plugin)
        plugin->Poll(realTime);
}

}  // namespace Kelm::Bluetooth
