/*
 * Builds the Bluetooth back end chosen by an environment variable, read anew on each call.
 */
#include "engine/Bluetooth/BluetoothPlugins.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/Bluetooth/BlueZPlugin.h"
#include "engine/Bluetooth/BluetoothPluginMux.h"
#include "engine/Bluetooth/SimulatedBluetoothPlugin.h"

namespace Engine {

std::unique_ptr<BluetoothPlugin> BluetoothPlugins::CreateDefault() {
    const char* setting = std::getenv("TAVRIN_BLUETOOTH");
    // A string must not be built from a null pointer, so an unset variable becomes empty text and
    // falls through to both.
    const std::string choice = setting != nullptr ? setting : "";
    if (choice == "off")
        return nullptr;
    if (choice == "simulated")
        return std::make_unique<SimulatedBluetoothPlugin>();
    if (choice == "bluez")
        return std::make_unique<BlueZPlugin>();
    std::vector<std::unique_ptr<BluetoothPlugin>> both;
    // BlueZ goes first, so it receives connects to ids nobody reported.
    both.push_back(std::make_unique<BlueZPlugin>());
    both.push_back(std::make_unique<SimulatedBluetoothPlugin>());
    return std::make_unique<BluetoothPluginMux>(std::move(both));
}

}  // namespace Engine
