/*
 * Defines the staff roles and the text name of each. The numeric order also sets the row order of
 * the role table in Staff, which is a map keyed by this enum.
 */
#pragma once

#include <array>
#include <string_view>
#include <utility>

#include "Scripts/Core/EnumNames.h"

namespace Kelm {

// What a staff member does for his team.
enum class StaffRole {
    // Zero, so a value-initialized role is None.
    None = 0,
    TeamPrincipal = 1,
    DeputyPrincipal = 2,
    SportsDirector = 3,
    Coach = 4,
    DataScientist = 5,
    Doctor = 6,
    Physiotherapist = 7,
    Psychiatrist = 8,
    Nutritionist = 9,
    Chef = 10,
    Mechanic = 11,
    Soigneur = 12,
};

}  // namespace Kelm

// A new role needs an entry here and a larger array size. A size above the number of entries would
// leave trailing pairs of None with an empty name.
template <>
struct EnumNames<Kelm::StaffRole> {
    static constexpr std::array<std::pair<Kelm::StaffRole, std::string_view>, 13> members{{
        {Kelm::StaffRole::None, "None"},
        {Kelm::StaffRole::TeamPrincipal, "TeamPrincipal"},
        {Kelm::StaffRole::DeputyPrincipal, "DeputyPrincipal"},
        {Kelm::StaffRole::SportsDirector, "SportsDirector"},
        {Kelm::StaffRole::Coach, "Coach"},
        {Kelm::StaffRole::DataScientist, "DataScientist"},
        {Kelm::StaffRole::Doctor, "Doctor"},
        {Kelm::StaffRole::Physiotherapist, "Physiotherapist"},
        {Kelm::StaffRole::Psychiatrist, "Psychiatrist"},
        {Kelm::StaffRole::Nutritionist, "Nutritionist"},
        {Kelm::StaffRole::Chef, "Chef"},
        {Kelm::StaffRole::Mechanic, "Mechanic"},
        {Kelm::StaffRole::Soigneur, "Soigneur"},
    }};
};
