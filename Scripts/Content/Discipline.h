/*
 * Defines two disciplines with fixed numeric values and the text for each.
 */
#pragma once

#include <array>
#include <string_view>
#include <utility>

#include "Scripts/Core/EnumNames.h"

namespace Kelm {

// Road racing or time trialling.
enum class Discipline {
    Road = 0,
    TimeTrial = 1,
};

}  // namespace Kelm

template <>
struct EnumNames<Kelm::Discipline> {
    // The array length is written out, so a new entry needs it raised.
    static constexpr std::array<std::pair<Kelm::Discipline, std::string_view>, 2> members{{
        {Kelm::Discipline::Road, "Road"},
        {Kelm::Discipline::TimeTrial, "TimeTrial"},
    }};
};
