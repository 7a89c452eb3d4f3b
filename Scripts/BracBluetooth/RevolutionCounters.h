#pragma once

#include <cstdint>
#include <optional>

namespace Kelm::Bluetooth {

// The cumulative counters one sensor reported last, kept between its packets so the
// count-based parsers can take differences. Each sensor has its own: a second sensor, or the
// same one after a restart, never continues from another's counts.
struct RevolutionCounters {
    std::optional<std::uint16_t> crankRevs, crankTime;
    std::optional<std::uint32_t> wheelRevs;
    std::optional<std::uint16_t> wheelTime;
    std::optional<std::uint16_t> cpmCrankRevs, cpmCrankTime;
};

}  // namespace Kelm::Bluetooth
