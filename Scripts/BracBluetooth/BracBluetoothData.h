#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "Scripts/BracBluetooth/ControlPointResponse.h"
#include "Scripts/BracBluetooth/RevolutionCounters.h"
#include "Scripts/BracBluetooth/SupportedResistanceRange.h"

namespace Kelm::Bluetooth {

// Decoding of the standard measurement formats, and the one command the game writes to a
// trainer. All multi-byte fields are little-endian; event times are 1/1024 s and wrap at
// 65536. Every parser reads only inside the packet and gives no value for a missing, short
// or unsuitable packet. The count-based parsers (both CSC ones and the power-meter cadence)
// take the sending sensor's own counters from the previous packet. A counter that went back
// by more than a small step, or a value no rider can make, is a restart of the sensor: the
// packet becomes the new baseline and gives no value.
class BracBluetoothData {
public:
    using Packet = std::optional<std::vector<std::uint8_t>>;

    static std::optional<int> ParseHeartRateData(const Packet& data);
    static std::optional<int> ParsePowerMeterWattsData(const Packet& data);
    static std::optional<int> ParseIndoorBikeWattsData(const Packet& data);
    static std::optional<double> ParseIndoorBikeSpeedData(const Packet& data);
    static std::optional<int> ParseIndoorBikeCadenceData(const Packet& data);
    static std::optional<int> ParseCSCCadenceData(const Packet& data, RevolutionCounters& saved);
    static std::optional<double> ParseCSCSpeedData(const Packet& data, double wheelCircumference,
                                                   RevolutionCounters& saved);
    static std::optional<int> ParseCPMCadenceFrom2A63(const Packet& data,
                                                      RevolutionCounters& saved);
    static std::optional<SupportedResistanceRange> ParseControllableSRR(const Packet& data);
    static std::optional<ControlPointResponse> ParseControlPointResponse(const Packet& data);

    // Set Target Resistance Level: the op code and the level as a signed 16-bit number,
    // low byte first. The level is clamped to the range (and to 16 bits) first.
    static std::array<std::uint8_t, 3> SetTargetResistanceLevel(
        double level, const SupportedResistanceRange& range);

    // Whether a packet of the characteristic (full upper-case UUID) holds every field its
    // flags announce; empty when it does, else what is wrong. Characteristics without a
    // known format pass.
    static std::string CheckPacket(std::string_view characteristicUuid,
                                   std::span<const std::uint8_t> packet);

    // Joins the fragments of one Indoor Bike Data record (every one but the last has "More
    // Data" set) into one packet: each field once, in the standard order, the later
    // fragment's value where two carry the same field. Fragments must pass CheckPacket.
    static std::vector<std::uint8_t> MergeIndoorBikeData(
        std::span<const std::vector<std::uint8_t>> fragments);

    // The value as an int when it is finite and fits, else none; halves go to the even
    // neighbour.
    static std::optional<int> ToInt(double value);

    // Above these a count-based value is a sensor restart, not a ride.
    static constexpr double MaxCadenceRpm = 220.0;
    static constexpr double MaxSpeedKmh = 200.0;
    // A counter that goes back by at most this many counts is jitter: the packet is skipped
    // and the baseline kept.
    static constexpr std::uint32_t SmallBackStep = 2;
};

}  // namespace Kelm::Bluetooth
