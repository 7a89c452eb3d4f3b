/*
 * Works out what a staff member costs and how much he contributes to his team, from his role and
 * years of experience. One static table of roles supplies the pay and the limits, and every pay
 * figure goes through Info() to reach its row. Team and country are looked up in the store by id
 * on each call, so nothing here holds a pointer to either. Scoring runs both ways between the
 * classes: Team weighs members by RoleScore() and may ask for RolePlus(), which in turn asks Team
 * for the scores of other roles.
 */
#include "Scripts/Content/Staff.h"

#include <cmath>
#include <utility>

#include "Scripts/Content/Team.h"
#include "Scripts/Core/Vendor.h"

namespace Kelm {

// Leaves id and teamId empty, so a new member belongs to no team until teamId is set.
Staff::Staff(std::string firstName, std::string lastName, std::string countryCode, StaffRole role,
             int yearsOfExperience)
    : firstName(std::move(firstName)),
      lastName(std::move(lastName)),
      countryCode(std::move(countryCode)),
      role(role),
      yearsOfExperience(yearsOfExperience) {}

const std::map<StaffRole, Kelm::StaffInfo>& Staff::StaffInfo() {
    // Built on the first call and shared from then on, so the returned reference stays valid until
    // the program ends. Each row gives name, description, base salary, limit and default count in
    // that order; annualBonus is left out and keeps its 2.5 percent default.
    static const std::map<StaffRole, Kelm::StaffInfo> table = {
        {StaffRole::None, {"- Select a Role -", " ", 0, 9999, 0}},
        {StaffRole::TeamPrincipal,
         {"Team Principal",
          "Principals are responsible for the entire team's performance and all of its "
          "technical facets. Having a good team principal boosts overall performance of all "
          "staff.",
          36000, 1, 1}},
        {StaffRole::DeputyPrincipal,
         {"Deputy Principal",
          "Deputies report to the principal, often carrying out decisions. Having a good "
          "deputy boosts the performance of the principal.",
          32000, 1, 1}},
        {StaffRole::SportsDirector,
         {"Sports Director",
          "Sports directors are responsible for racing tactics and decisions during races. "
          "Having quality directors boosts the performance of the riders.",
          18000, 3, 2}},
        {StaffRole::Coach,
         {"Coach",
          "Coaches help to educate and guide riders to refine their racing and training "
          "abilities. Quality coaches lead to better performing riders.",
          16000, 5, 3}},
        {StaffRole::DataScientist,
         {"Data Scientist",
          "Data scientists analyze rider performances and inform coaches of potential areas "
          "of focus. Quality data scientists boost coach performances.",
          18000, 3, 1}},
        {StaffRole::Doctor,
         {"Doctor",
          "Doctors are directly involved in the medical needs of riders. Quality doctors "
          "boost rider recovery.",
          29000, 2, 2}},
        {StaffRole::Physiotherapist,
         {"Physiotherapist",
          "Physiotherapists treat riders' physical recovery and strength training needs. "
          "Quality physios boost riders' fitness and recovery.",
          24000, 3, 5}},
        {StaffRole::Psychiatrist,
         {"Psychiatrist",
          "Psychiatrists support the mental and emotional needs of riders. Quality "
          "psychiatrists boost riders' consistency in performing at their potential.",
          20000, 1, 1}},
        {StaffRole::Nutritionist,
         {"Nutritionist",
          "Nutritionists create and support riders' diets. Quality nutritionists make better "
          "energy gels that boost rider energy during races.",
          21000, 1, 1}},
        {StaffRole::Chef,
         {"Chef",
          "Chefs prepare and cook meals for the riders according to their diet plans. Quality "
          "chefs boost riders' recovery.",
          23000, 1, 1}},
        {StaffRole::Mechanic,
         {"Mechanic",
          "Mechanics maintain and repair equipment. Quality mechanics make the equipment "
          "faster.",
          24000, 2, 5}},
        {StaffRole::Soigneur,
         {"Soigneur",
          "Soigneurs care for riders during races and after races. Quality soigneurs boost all "
          "aspects of riders' performances.",
          12000, 20, 10}},
    };
    return table;
}

// Copies the rows in key order. As the table has a row for each role from 0 to 12, a row's index
// here equals the numeric value of its role, and index 0 is the None row.
std::vector<Kelm::StaffInfo> Staff::StaffInfoList() {
    std::vector<Kelm::StaffInfo> rows;
    for (const auto& [role, info] : StaffInfo()) {
        rows.push_back(info);
    }
    return rows;
}

int Staff::MaxStaff() {
    int total = 0;
    for (const auto& [role, info] : StaffInfo()) {
        // The None row's limit of 9999 would swamp the real limits, which add up to 43.
        // Team::StaffScoreNormalized divides by this sum, so changing a limit also shifts every
        // team's score.
        if (role != StaffRole::None) {
            total += info.limit;
        }
    }
    return total;
}

Country Staff::country() const {
    if (const Vendor* store = Vendor::Instance()) {
        return store->GetCountry(countryCode);
    }
    return Country{};
}

std::shared_ptr<Team> Staff::team() const {
    const Vendor* store = Vendor::Instance();
    return store ? store->GetTeam(teamId) : nullptr;
}

// The fallback relies on the None row being in the table, since at() throws without it. That row's
// base salary is 0, so a member with an unlisted role costs nothing.
const Kelm::StaffInfo& Staff::Info() const {
    const auto& table = StaffInfo();
    auto found = table.find(role);
    return found != table.end() ? found->second : table.at(StaffRole::None);
}

float Staff::Salary() const {
    const Kelm::StaffInfo& info = Info();
    const float s = info.baseSalary *
                    std::pow(1.0f + info.annualBonus, static_cast<float>(yearsOfExperience)) /
                    100.0f;
    return std::nearbyint(s) * 100.0f;
}

// The weight of the role in Team's staff scores; None and any unlisted value weigh nothing.
float Staff::RoleScore() const {
    switch (role) {
        case StaffRole::TeamPrincipal:
            return 1.0f;
        case StaffRole::DeputyPrincipal:
            return 0.9f;
        case StaffRole::SportsDirector:
            return 0.8f;
        case StaffRole::Coach:
            return 0.7f;
        case StaffRole::DataScientist:
            return 0.6f;
        case StaffRole::Doctor:
            return 0.5f;
        case StaffRole::Physiotherapist:
            return 0.4f;
        case StaffRole::Psychiatrist:
            return 0.3f;
        case StaffRole::Nutritionist:
            return 0.2f;
        case StaffRole::Chef:
        case StaffRole::Mechanic:
            return 0.1f;
        case StaffRole::Soigneur:
            return 0.05f;
        default:
            return 0.0f;
    }
}

// Averages the scores of the supporting roles. For a coach whose principal scores 0.25 and whose
// data scientists score 0.2, the result is 0.225. Without a team it is 0, which
// Team::GetStaffScoreByRole takes as no lift.
float Staff::RolePlus() const {
    const std::shared_ptr<Team> employer = team();
    if (!employer) {
        return 0.0f;
    }
    std::vector<float> scores;
    if (role != StaffRole::TeamPrincipal) {
        // The false matters: with the lift included, the principal's score would ask for the
        // deputy's and the deputy's for the principal's, without end.
        scores.push_back(employer->GetStaffScoreByRoleNormalized(StaffRole::TeamPrincipal, false));
    } else {
        scores.push_back(
            employer->GetStaffScoreByRoleNormalized(StaffRole::DeputyPrincipal, false));
    }
    if (role == StaffRole::Coach) {
        scores.push_back(employer->GetStaffScoreByRoleNormalized(StaffRole::DataScientist, false));
    }
    float sum = 0.0f;
    for (float score : scores) {
        sum += score;
    }
    // Never divides by zero, because the branches above push exactly one score before the coach's
    // extra one.
    return sum / static_cast<float>(scores.size());
}

}  // namespace Kelm
