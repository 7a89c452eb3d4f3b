/*
 * Pairs each kind of race record with its text name.
 */
#pragma once

#include <array>
#include <string_view>
#include <utility>

#include "Scripts/Core/EnumNames.h"

namespace Kelm {

// What a race record stands for.
enum class RaceTypes {
    Stage = 0,
    OneDayRace = 1,
    StageRace = 2,
};

}  // namespace Kelm

template <>
struct EnumNames<Kelm::RaceTypes> {
    // The array size is fixed at three, so a new kind needs both a row and a larger size.
    static constexpr std::array<std::pair<Kelm::RaceTypes, std::string_view>, 3> members{{
        {Kelm::RaceTypes::Stage, "Stage"},
        {Kelm::RaceTypes::OneDayRace, "OneDayRace"},
        {Kelm::RaceTypes::StageRace, "StageRace"},
    }};
};
