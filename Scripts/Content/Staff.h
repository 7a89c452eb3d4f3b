#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Scripts/Content/Country.h"
#include "Scripts/Content/DataItem.h"
#include "Scripts/Content/StaffInfo.h"
#include "Scripts/Content/StaffRole.h"

namespace Kelm {

class Team;

// A staff member of a team, one file per member in dataset "staff".
class Staff : public DataItem {
public:
    std::string id;  // the file name; not stored
    std::string firstName;
    std::string lastName;
    std::string teamId;  // "" for none
    std::string countryCode;
    StaffRole role = StaffRole::None;
    int yearsOfExperience = 0;

    Staff() = default;
    Staff(std::string firstName, std::string lastName, std::string countryCode, StaffRole role,
          int yearsOfExperience);

    static void Describe(Engine::JsonFields<Staff>& f) {
        f.Base<DataItem>();
        f.Add("firstName", &Staff::firstName);
        f.Add("lastName", &Staff::lastName);
        f.Add("teamId", &Staff::teamId);
        f.Add("countryCode", &Staff::countryCode);
        f.Add("role", &Staff::role);
        f.Add("yearsOfExperience", &Staff::yearsOfExperience);
    }

    // The role table, in role order, the None row first.
    static const std::map<StaffRole, Kelm::StaffInfo>& StaffInfo();
    static std::vector<Kelm::StaffInfo> StaffInfoList();
    // The sum of the limits of every role but None.
    static int MaxStaff();

    Country country() const;
    std::shared_ptr<Team> team() const;
    // The role table's row of the member's role (the None row for a value outside it).
    const Kelm::StaffInfo& Info() const;

    // Kredos a year, a multiple of 100.
    float Salary() const;
    float Salary1Month() const { return Salary() / 12.0f; }
    float Salary1Week() const { return Salary() / 12.0f / 4.34524f; }
    std::string FullName() const { return firstName + " " + lastName; }
    float RoleScore() const;
    // The lift the member gets from the staff above him in his team.
    float RolePlus() const;

    Staff Clone() const { return CloneRecord(*this); }
};

}  // namespace Kelm
