/*
 * Ties each discipline's fixed number to its text name through an EnumNames specialisation, which
 * sits outside Kelm because the primary template does.
 */
#pragma once

#include <array>
#include <string_view>
#include <utility>

#include "Scripts/Core/EnumNames.h"

namespace Kelm {

// The kind of rider his abilities make him.
enum class RiderDisciplineType {
    AllRounder = 0,
    Climber = 1,
    TimeTriallist = 2,
    Puncheur = 3,
    Rouler = 4,
    Sprinter = 5,
};

}  // namespace Kelm

template <>
struct EnumNames<Kelm::RiderDisciplineType> {
    // A new discipline needs a pair here and a larger count; a count above the pairs given leaves
    // blank-named entries of value 0, AllRounder's.
    static constexpr std::array<std::pair<Kelm::RiderDisciplineType, std::string_view>, 6> members{{
        {Kelm::RiderDisciplineType::AllRounder, "AllRounder"},
        {Kelm::RiderDisciplineType::Climber, "Climber"},
        {Kelm::RiderDisciplineType::TimeTriallist, "TimeTriallist"},
        {Kelm::RiderDisciplineType::Puncheur, "Puncheur"},
        {Kelm::RiderDisciplineType::Rouler, "Rouler"},
        {Kelm::RiderDisciplineType::Sprinter, "Sprinter"},
    }};
};
