/*
 * Pairs each way of riding a race with its text name, the form RaceStage::UpdateFormat accepts.
 */
#pragma once

#include <array>
#include <string_view>
#include <utility>

#include "Scripts/Core/EnumNames.h"

namespace Kelm {

// How a race or stage is ridden.
enum class RaceFormat {
    Road = 0,
    IndividualTimeTrial = 1,
    TeamTimeTrial = 2,
};

}  // namespace Kelm

template <>
struct EnumNames<Kelm::RaceFormat> {
    // A new format needs its own row here and a larger array size.
    static constexpr std::array<std::pair<Kelm::RaceFormat, std::string_view>, 3> members{{
        {Kelm::RaceFormat::Road, "Road"},
        {Kelm::RaceFormat::IndividualTimeTrial, "IndividualTimeTrial"},
        {Kelm::RaceFormat::TeamTimeTrial, "TeamTimeTrial"},
    }};
};
