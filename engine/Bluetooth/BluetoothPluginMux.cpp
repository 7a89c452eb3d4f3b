/*
 * Fans calls out to several back ends and merges their reports into one stream. SetDelegates hands
 * every back end its own copy of the callbacks, with discovery and status wrapped so that they
 * first update the shared tables under the mutex. Calls without a device id go to all back ends in
 * vector order, while calls for one device look up its owner in the table that discovery filled. A
 * device therefore has to be reported before requests for it can be routed.
 */
#include "engine/Bluetooth/BluetoothPluginMux.h"

#include <algorithm>

namespace Engine {

// The size comes from the member, since the parameter of the same name has already been moved
// from; this relies on backEnds being declared before enabled.
BluetoothPluginMux::BluetoothPluginMux(std::vector<std::unique_ptr<BluetoothPlugin>> backEnds)
    : backEnds(std::move(backEnds)), enabled(this->backEnds.size(), false) {}

// The wrapped callbacks use the mutex and both tables, which would be destroyed before backEnds
// because members go in reverse order of declaration.
BluetoothPluginMux::~BluetoothPluginMux() {
    // Each one is stopped while the whole vector is still in place.
    for (auto& backEnd : backEnds)
        backEnd.reset();
}

void BluetoothPluginMux::SetDelegates(BluetoothCallbacks callbacks) {
    for (std::size_t i = 0; i < backEnds.size(); ++i) {
        BluetoothCallbacks own = callbacks;
        own.OnDiscoverDevice = [this, i, report = callbacks.OnDiscoverDevice](
                                   const std::string& id, const std::string& name,
                                   const BluetoothCallbacks::Strings& services, double rssi) {
            {
                std::lock_guard lock(mutex);
                // The latest reporter wins if two back ends report the same id. Entries are not
                // erased, so a device can still be reached after the scan stops.
                owners[id] = i;
            }
            if (report)
                report(id, name, services, rssi);
        };
        own.OnBluetoothStatusUpdate = [this, i,
                                       report = callbacks.OnBluetoothStatusUpdate](bool on) {
            bool any = false;
            {
                std::lock_guard lock(mutex);
                enabled[i] = on;
                // With two back ends, flags {false, true} report on; if the first then reports
                // off, the result is still on, until the second goes off too.
                any = std::find(enabled.begin(), enabled.end(), true) != enabled.end();
            }
            // Called after the lock is released, so a receiver may call back into a method that
            // takes the mutex, such as ConnectToDevice, without deadlock.
            if (report)
                report(any);
        };
        backEnds[i]->SetDelegates(std::move(own));
    }
}

BluetoothPlugin* BluetoothPluginMux::Owner(const std::string& deviceId) {
    std::lock_guard lock(mutex);
    auto found = owners.find(deviceId);
    // The pointer stays valid after the lock is released, because the vector is not changed
    // between construction and destruction.
    return found == owners.end() ? nullptr : backEnds[found->second].get();
}

void BluetoothPluginMux::Initialize() {
    for (auto& backEnd : backEnds)
        backEnd->Initialize();
}
void BluetoothPluginMux::Deinitialize() {
    for (auto& backEnd : backEnds)
        backEnd->Deinitialize();
}
void BluetoothPluginMux::PermissionResult(const std::string& permission, bool granted) {
    for (auto& backEnd : backEnds)
        backEnd->PermissionResult(permission, granted);
}
void BluetoothPluginMux::PingMe() {
    for (auto& backEnd : backEnds)
        backEnd->PingMe();
}
void BluetoothPluginMux::ScanForDevices() {
    for (auto& backEnd : backEnds)
        backEnd->ScanForDevices();
}
void BluetoothPluginMux::ScanForDevicesByService(const std::vector<std::string>& serviceUUIDs) {
    for (auto& backEnd : backEnds)
        backEnd->ScanForDevicesByService(serviceUUIDs);
}
void BluetoothPluginMux::StopScan() {
    for (auto& backEnd : backEnds)
        backEnd->StopScan();
}
void BluetoothPluginMux::Poll(double realTime) {
    for (auto& backEnd : backEnds)
        backEnd->Poll(realTime);
}

void BluetoothPluginMux::ConnectToDevice(const std::string& deviceId) {
    // An id no back end has reported still goes to the first one, so the caller gets an outcome;
    // the other device requests drop such an id silently.
    if (BluetoothPlugin* owner = Owner(deviceId))
        owner->ConnectToDevice(deviceId);
    else if (!backEnds.empty())
        backEnds.front()->ConnectToDevice(deviceId);  // it reports the failure
}
void BluetoothPluginMux::DisconnectFromDevice(const std::string& deviceId) {
    if (BluetoothPlugin* owner = Owner(deviceId))
        owner->DisconnectFromDevice(deviceId);
}
void BluetoothPluginMux::SubscribeToCharacteristic(const std::string& deviceId,
                                                   const std::string& serviceUUID,
                                                   const std::string& characteristicUUID,
                                                   bool shouldSubscribe) {
    if (BluetoothPlugin* owner = Owner(deviceId))
        owner->SubscribeToCharacteristic(deviceId, serviceUUID, characteristicUUID,
                                         shouldSubscribe);
}
void BluetoothPluginMux::ReadCharacteristic(const std::string& deviceId,
                                            const std::string& serviceUUID,
                                            const std::string& characteristicUUID) {
    if (BluetoothPlugin* owner = Owner(deviceId))
        owner->ReadCharacteristic(deviceId, serviceUUID, characteristicUUID);
}
void BluetoothPluginMux::WriteCharacteristic(const std::string& deviceId,
                                             const std::string& serviceUUID,
                                             const std::string& characteristicUUID,
                                             const Bytes& data) {
    if (BluetoothPlugin* owner = Owner(deviceId))
        owner->WriteCharacteristic(deviceId, serviceUUID, characteristicUUID, data);
}
void BluetoothPluginMux::NotifyCharacteristic(const std::string& deviceId,
                                              const std::string& serviceUUID,
                                              const std::string& characteristicUUID,
                                              const Bytes& data) {
    if (BluetoothPlugin* owner = Owner(deviceId))
        owner->NotifyCharacteristic(deviceId, serviceUUID, characteristicUUID, data);
}

}  // namespace Engine
