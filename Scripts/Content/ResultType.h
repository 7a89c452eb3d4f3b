#pragma once

#include <array>
#include <string_view>
#include <utility>

#include "Scripts/Core/EnumNames.h"

namespace Kelm {

// Whether a result row is one rider's or a team time trial's.
enum class ResultType {
    Individual = 0,
    Team = 1,
};

}  // namespace Kelm

template <>
struct EnumNames<Kelm::ResultType> {
    static constexpr std::array<std::pair<Kelm::ResultType, std::string_view>, 2> members{{
        {Kelm::ResultType::Individual, "Individual"},
        {Kelm::ResultType::Team, "Team"},
    }};
};
