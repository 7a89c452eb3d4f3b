// The trainer link's decoders of what sensors send: every measurement parser, the packet
// check, the merge of split Indoor Bike Data and the control point's answers. The first
// byte picks how the rest is cut into packets, so counters see sequences of packets.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "Scripts/BracBluetooth/BluetoothMeta.h"
#include "Scripts/BracBluetooth/BracBluetoothData.h"
#include "engine/Bluetooth/FitnessMachineControl.h"

namespace {

using Kelm::Bluetooth::BluetoothMeta;
using Kelm::Bluetooth::BracBluetoothData;
using Bytes = std::vector<std::uint8_t>;

void DecodeAll(const Bytes& packet, Kelm::Bluetooth::RevolutionCounters& counters) {
    const BracBluetoothData::Packet data = packet;
    (void)BracBluetoothData::ParseHeartRateData(data);
    (void)BracBluetoothData::ParsePowerMeterWattsData(data);
    (void)BracBluetoothData::ParseIndoorBikeWattsData(data);
    (void)BracBluetoothData::ParseIndoorBikeSpeedData(data);
    (void)BracBluetoothData::ParseIndoorBikeCadenceData(data);
    (void)BracBluetoothData::ParseCSCCadenceData(data, counters);
    (void)BracBluetoothData::ParseCSCSpeedData(data, 2.07, counters);
    (void)BracBluetoothData::ParseCPMCadenceFrom2A63(data, counters);
    (void)BracBluetoothData::ParseControllableSRR(data);
    (void)BracBluetoothData::ParseControlPointResponse(data);
    for (const std::string* uuid :
         {&BluetoothMeta::CHARACTERISTIC_HEART_RATE_MEASUREMENT,
          &BluetoothMeta::CHARACTERISTIC_POWER_MEASUREMENT,
          &BluetoothMeta::CHARACTERISTIC_INDOOR_BIKE_DATA,
          &BluetoothMeta::CHARACTERISTIC_CYCLING_SPEED_CADENCE,
          &BluetoothMeta::CHARACTERISTIC_FITNESS_MACHINE_CONTROL_POINT,
          &BluetoothMeta::CHARACTERISTIC_SUPPORTED_RESISTANCE_LEVEL_RANGE})
        (void)BracBluetoothData::CheckPacket(*uuid, packet);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    const std::size_t cut = (data[0] % 20) + 1;
    std::vector<Bytes> packets;
    for (std::size_t at = 1; at < size; at += cut)
        packets.emplace_back(data + at, data + std::min(size, at + cut));
    Kelm::Bluetooth::RevolutionCounters counters;
    std::vector<Bytes> fragments;
    for (const Bytes& packet : packets) {
        DecodeAll(packet, counters);
        if (BracBluetoothData::CheckPacket(BluetoothMeta::CHARACTERISTIC_INDOOR_BIKE_DATA, packet)
                .empty()) {
            fragments.push_back(packet);
            const Bytes merged = BracBluetoothData::MergeIndoorBikeData(fragments);
            // A merge of valid fragments is itself a valid record.
            if (!BracBluetoothData::CheckPacket(BluetoothMeta::CHARACTERISTIC_INDOOR_BIKE_DATA,
                                                merged)
                     .empty())
                __builtin_trap();
            DecodeAll(merged, counters);
        }
    }
    // The control point's answers, in any order, to a client that keeps asking.
    Engine::FitnessMachineControl control({{}, {}});
    double now = 0.0;
    for (const Bytes& packet : packets) {
        now += 0.7;
        control.Write({0x04, 0x10, 0x00}, now);
        control.OnIndication(packet);
        control.Poll(now + 0.5);
    }
    return 0;
}
