#pragma once

#include <array>
#include <string_view>
#include <utility>

#include "Scripts/Core/EnumNames.h"

namespace Kelm::Bluetooth {

// A sensor role, and the name of one of the manager's role slots.
enum class ServiceType {
    None = 0,
    Power = 1,
    Speed = 2,
    Cadence = 3,
    Controllable = 4,
    Heartrate = 5
};

}  // namespace Kelm::Bluetooth

template <>
struct EnumNames<Kelm::Bluetooth::ServiceType> {
    using T = Kelm::Bluetooth::ServiceType;
    static constexpr std::array<std::pair<T, std::string_view>, 6> members{{
        {T::None, "None"},
        {T::Power, "Power"},
        {T::Speed, "Speed"},
        {T::Cadence, "Cadence"},
        {T::Controllable, "Controllable"},
        {T::Heartrate, "Heartrate"},
    }};
};
