#pragma once

#include <memory>

#include "engine/Bluetooth/BluetoothPlugin.h"

namespace Engine {

// The platform's Bluetooth plug-in. The setting TAVRIN_BLUETOOTH chooses the back ends:
// "simulated" (the simulated trainer only), "bluez" (BlueZ on the system bus only), "off"
// (none: nullptr); anything else gives both side by side.
class BluetoothPlugins {
public:
    static std::unique_ptr<BluetoothPlugin> CreateDefault();
};

}  // namespace Engine
