/*
 * Pairs a three-value enum with the name table that specializes EnumNames for it, so a value added
 * to the enum needs an entry there too.
 */
#pragma once

#include <array>
#include <string_view>
#include <utility>

#include "Scripts/Core/EnumNames.h"

namespace Kelm {

// Gender of profiles, riders and generated names.
enum class Gender {
    Male = 0,
    Female = 1,
    Neutral = 2,
};

}  // namespace Kelm

template <>
struct EnumNames<Kelm::Gender> {
    static constexpr std::array<std::pair<Kelm::Gender, std::string_view>, 3> members{{
        {Kelm::Gender::Male, "Male"},
        {Kelm::Gender::Female, "Female"},
        {Kelm::Gender::Neutral, "Neutral"},
    }};
};
