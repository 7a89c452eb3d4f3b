#pragma once

#include <string>

namespace Kelm {

// One row of the staff role table: what a role costs and how many a team may or should have.
struct StaffInfo {
    std::string roleName;
    std::string roleDescription;
    float baseSalary = 0;        // kredos a year at 0 years of experience
    int limit = 1000;            // most members of the role the player may hire for a team
    int defaultCount = 0;        // members a computer team is given
    float annualBonus = 0.025f;  // yearly salary growth
};

}  // namespace Kelm
