/*
 * Gives the two session kinds fixed numeric values and a table pairing each with its text name; a
 * new kind needs an entry in both.
 */
#pragma once

#include <array>
#include <string_view>
#include <utility>

#include "Scripts/Core/EnumNames.h"

namespace Kelm {

// The two kinds of ride session.
enum class SessionType {
    Training = 0,
    Racing = 1,
};

}  // namespace Kelm

template <>
struct EnumNames<Kelm::SessionType> {
    static constexpr std::array<std::pair<Kelm::SessionType, std::string_view>, 2> members{{
        {Kelm::SessionType::Training, "Training"},
        {Kelm::SessionType::Racing, "Racing"},
    }};
};
