#pragma once

#include <array>
#include <string_view>
#include <utility>

#include "Scripts/Core/EnumNames.h"

namespace Kelm {

// A scheduled online event: a race or a group ride.
enum class OnlineEventType {
    Race = 0,
    Ride = 1,
};

}  // namespace Kelm

template <>
struct EnumNames<Kelm::OnlineEventType> {
    static constexpr std::array<std::pair<Kelm::OnlineEventType, std::string_view>, 2> members{{
        {Kelm::OnlineEventType::Race, "Race"},
        {Kelm::OnlineEventType::Ride, "Ride"},
    }};
};
