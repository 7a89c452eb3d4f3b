// Cost of the per-frame decoding of the trainer readings: every role slot filled by one
// trainer, so every parser runs on its latest packet each frame.
#include <benchmark/benchmark.h>

#include "Scripts/BracBluetooth/BracBluetoothComponent.h"
#include "Scripts/Core/MainThreadDispatcher.h"
#include "Scripts/Core/Vendor.h"
#include "engine/Engine.h"

namespace {

void UpdateReadingsAllSlots(benchmark::State& state) {
    Engine::Runtime runtime;
    MainThreadDispatcher::Bootstrap();
    auto object = runtime.CreateObject("Bluetooth");
    object->SetActive(false);
    auto component = object->AddComponent<BracBluetoothComponent>();
    component->pluginFactory = [] { return std::unique_ptr<Engine::BluetoothPlugin>(); };
    object->SetActive(true);
    component->HandleDiscoverDevice("T", "Trainer", {"1826", "1818", "1816", "180D"}, -50);
    auto trainer = Vendor::Bluetooth->Devices.GetDevice("T");
    trainer->Connected = true;
    component->HandleDiscoverCharacteristics("T", "1826", {"2AD2", "2AD6"});
    component->HandleDiscoverCharacteristics("T", "1818", {"2A63"});
    component->HandleDiscoverCharacteristics("T", "1816", {"2A5B"});
    component->HandleDiscoverCharacteristics("T", "180D", {"2A37"});
    component->HandleReceiveData("T", "2A63", "1818", {0x20, 0, 0xC8, 0, 10, 0, 0, 4});
    component->HandleReceiveData("T", "2A5B", "1816", {0x02, 10, 0, 0, 4});
    component->HandleReceiveData("T", "2A37", "180D", {0x00, 0x8E});
    component->HandleReceiveData("T", "2AD6", "1826", {0, 0, 0xE8, 0x03, 0x0A, 0});
    for (auto role :
         {Kelm::Bluetooth::ServiceType::Power, Kelm::Bluetooth::ServiceType::Speed,
          Kelm::Bluetooth::ServiceType::Cadence, Kelm::Bluetooth::ServiceType::Heartrate,
          Kelm::Bluetooth::ServiceType::Controllable})
        Vendor::Bluetooth->SetConnectedDevice(role, trainer);
    // Speed-only trainer data, so the power falls back to the power meter's packet.
    component->HandleReceiveData("T", "2AD2", "1826", {0x00, 0x00, 0xC4, 0x09});
    for (auto _ : state) {
        component->UpdateReadings();
        benchmark::DoNotOptimize(component->Readings.Power);
    }
}
BENCHMARK(UpdateReadingsAllSlots)->Unit(benchmark::kNanosecond);

}  // namespace

BENCHMARK_MAIN();
