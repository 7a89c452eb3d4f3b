#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "Scripts/BracBluetooth/ControlPointResponse.h"
#include "Scripts/BracBluetooth/SupportedResistanceRange.h"

namespace Kelm::Bluetooth {

// Decoding of the standard measurement formats, and the one command the game writes to a
// trainer. All multi-byte fields are little-endian; event times are 1/1024 s and wrap at
// 65536. Every parser reads only inside the packet and gives no value for a missing, short
// or unsuitable packet. The count-based parsers (both CSC ones and the power-meter cadence)
// keep the previous counters between calls, for whichever device's bytes come in.
class BracBluetoothData {
public:
    using Packet = std::optional<std::vector<std::uint8_t>>;

    static std::optional<int> ParseHeartRateData(const Packet& data);
    static std::optional<int> ParsePowerMeterWattsData(const Packet& data);
    static std::optional<int> ParseIndoorBikeWattsData(const Packet& data);
    static std::optional<double> ParseIndoorBikeSpeedData(const Packet& data);
    static std::optional<int> ParseIndoorBikeCadenceData(const Packet& data);
    static std::optional<int> ParseCSCCadenceData(const Packet& data);
    static std::optional<double> ParseCSCSpeedData(const Packet& data, double wheelCircumference);
    static std::optional<int> ParseCPMCadenceFrom2A63(const Packet& data);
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

    // The saved counters, process-wide.
    static inline std::optional<std::uint16_t> _lastCrankRevs, _lastCrankTime;
    static inline std::optional<std::uint32_t> _lastWheelRevs;
    static inline std::optional<std::uint16_t> _lastWheelTime;
    static inline std::optional<std::uint16_t> _lastCpmCrankRevs, _lastCpmCrankTime;
    // For tests: forgets every saved counter.
    static void ResetCounters();
};

}  // namespace Kelm::Bluetooth
