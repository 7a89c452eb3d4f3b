/*
 * Gives three levels fixed numbers from 0 to 2 and pairs each with its text in a compile-time
 * table, held in a specialization of the shared EnumNames template.
 */
#pragma once

#include <array>
#include <string_view>
#include <utility>

#include "Scripts/Core/EnumNames.h"

namespace Kelm {

// The level of a team or a race.
enum class TeamRanking {
    Unranked = 0,
    ProTeam = 1,
    WorldTour = 2,
};

}  // namespace Kelm

template <>
struct EnumNames<Kelm::TeamRanking> {
    static constexpr std::array<std::pair<Kelm::TeamRanking, std::string_view>, 3> members{{
        {Kelm::TeamRanking::Unranked, "Unranked"},
        {Kelm::TeamRanking::ProTeam, "ProTeam"},
        {Kelm::TeamRanking::WorldTour, "WorldTour"},
    }};
};
