#pragma once

#include <cmath>
#include <memory>
#include <string>

#include "Scripts/BracBluetooth/BracBluetoothComponent.h"
#include "Scripts/BracBluetooth/BracBluetoothManager.h"
#include "Scripts/BracBluetooth/Device.h"
#include "engine/Core/Runtime.h"

// Frames on the runtime's fixed frame time for about that many seconds.
inline void RunSecondsOf(Engine::Runtime& runtime, double seconds) {
    runtime.RunFrames(static_cast<int>(std::ceil(seconds / runtime.FrameTime())));
}

// Scans for the role until the device shows up, connects it and pairs it in the role's slot,
// as the equipment screen does; none when it never showed up or did not connect.
inline std::shared_ptr<Kelm::Bluetooth::Device> PairDevice(
    Engine::Runtime& runtime, BracBluetoothComponent& component, Kelm::Bluetooth::ServiceType role,
    const std::string& id = "SIM-TRAINER-1") {
    Kelm::Bluetooth::BracBluetoothManager& manager = *component.Manager();
    component.Scan(role);
    RunSecondsOf(runtime, 1.1);
    std::shared_ptr<Kelm::Bluetooth::Device> device = manager.Devices.GetDevice(id);
    if (!device)
        return nullptr;
    bool result = device->Connected;
    if (!result) {
        component.ConnectToDevice(device, [&](bool success) { result = success; });
        RunSecondsOf(runtime, 0.5);
    }
    if (result)
        manager.SetConnectedDevice(role, device);
    RunSecondsOf(runtime, 0.5);
    return result ? device : nullptr;
}
