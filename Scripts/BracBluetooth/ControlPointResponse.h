#pragma once

#include <cstdint>

namespace Kelm::Bluetooth {

// A Fitness Machine Control Point indication: the op code it answers and the result.
struct ControlPointResponse {
    static constexpr std::uint8_t Success = 0x01;

    std::uint8_t requestOpCode = 0;
    std::uint8_t result = 0;

    bool Succeeded() const { return result == Success; }
};

}  // namespace Kelm::Bluetooth
