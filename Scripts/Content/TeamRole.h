#pragma once

#include <array>
#include <string_view>
#include <utility>

#include "Scripts/Core/EnumNames.h"

namespace Kelm {

// A rider's role in his team; a rider without a team is a FreeRider.
enum class TeamRole {
    RoadCaptain = 0,
    Domestique = 1,
    FreeRider = 2,
};

}  // namespace Kelm

template <>
struct EnumNames<Kelm::TeamRole> {
    static constexpr std::array<std::pair<Kelm::TeamRole, std::string_view>, 3> members{{
        {Kelm::TeamRole::RoadCaptain, "RoadCaptain"},
        {Kelm::TeamRole::Domestique, "Domestique"},
        {Kelm::TeamRole::FreeRider, "FreeRider"},
    }};
};
