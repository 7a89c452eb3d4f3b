/*
 * Builds a headless runtime whose Bluetooth component talks to simulated trainers, and gives tests
 * short ways to advance time and pair roles. A test calls Make first: it activates the component,
 * which builds its plug-in through the factory, and steps one frame. From then on Manager, Pair
 * and Seconds work on that one runtime. The mux owns the back ends, while sims keeps plain
 * pointers so that tests can inspect or disturb a trainer from its own side.
 */
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "Scripts/BracBluetooth/BluetoothMeta.h"
#include "Scripts/BracBluetooth/BracBluetoothComponent.h"
#include "Scripts/BracBluetooth/BracBluetoothData.h"
#include "Scripts/BracBluetooth/BracBluetoothManager.h"
#include "Scripts/Core/MainThreadDispatcher.h"
#include "Scripts/Core/Vendor.h"
#include "engine/Bluetooth/BluetoothPluginMux.h"
#include "engine/Bluetooth/SimulatedBluetoothPlugin.h"
#include "engine/Engine.h"
#include "support/TrainerPairing.h"

// A runtime with the Bluetooth component on the simulated back end (or several of them side
// by side), on the fixed headless clock.
class LinkFixture : public ::testing::Test {
protected:
    using Sim = Engine::SimulatedBluetoothPlugin;
    using ServiceType = Kelm::Bluetooth::ServiceType;
    using Meta = Kelm::Bluetooth::BluetoothMeta;

    LinkFixture() { MainThreadDispatcher::Bootstrap(); }

    void Make(std::vector<Sim::Options> trainers = {Sim::Options{}}) {
        auto object = runtime.CreateObject("Bluetooth");
        // The object stays inactive until the factory is set, so that activation already finds the
        // simulated back ends.
        object->SetActive(false);
        auto added = object->AddComponent<BracBluetoothComponent>();
        added->pluginFactory = [this, trainers]() -> std::unique_ptr<Engine::BluetoothPlugin> {
            std::vector<std::unique_ptr<Engine::BluetoothPlugin>> backEnds;
            for (const Sim::Options& options : trainers) {
                auto sim = std::make_unique<Sim>(options);
                // Taken before the move, which leaves sim null. The order follows trainers, so
                // sims[0] belongs to the first options.
                sims.push_back(sim.get());
                backEnds.push_back(std::move(sim));
            }
            return std::make_unique<Engine::BluetoothPluginMux>(std::move(backEnds));
        };
        object->SetActive(true);
        component = added.Get();
        runtime.Step();
    }

    // Needs Make to have run, as it dereferences the global pointer.
    Kelm::Bluetooth::BracBluetoothManager& Manager() { return *Vendor::Bluetooth; }
    void Seconds(double seconds) { RunSecondsOf(runtime, seconds); }
    // Scans for the role until the device shows up, then connects and pairs it.
    std::shared_ptr<Kelm::Bluetooth::Device> Pair(ServiceType role,
                                                  const std::string& id = "SIM-TRAINER-1") {
        return PairDevice(runtime, *component, role, id);
    }

    Engine::Runtime runtime;
    BracBluetoothComponent* component = nullptr;
    std::vector<Sim*> sims;
};
