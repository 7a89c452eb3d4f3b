#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Scripts/Content/Country.h"
#include "Scripts/Content/FullName.h"
#include "Scripts/Content/Gender.h"
#include "Scripts/Content/TeamRanking.h"

namespace Kelm {

class Rider;
class Staff;

// Makes the people that fill the career world: names for a country and gender, riders that
// fit a team ranking, staff of the common cycling nations. Every draw comes from the game's
// random source, in a fixed order, so a seeded run makes the same people.
class ContentCreatorUtility {
public:
    static const std::vector<int>& MaleHairAll();
    static const std::vector<int>& FemaleHairAll();
    static const std::vector<int>& MaleHairPick();
    static const std::vector<std::string>& SkinToneHexCodes();

    static float GetFitnessFor(TeamRanking ranking);
    // From the country's mass names, else from one generic list; empty names (logged) when
    // the lists hold none.
    static FullName GetRandomFullName(const Country& country, Gender gender);
    // A new rider in the store, not yet created and not saved; null without a store.
    static std::shared_ptr<Rider> NewRiderRandom(TeamRanking ranking, Gender gender);
    // A new staff member in the store, not yet created and not saved; null without a store.
    static std::shared_ptr<Staff> NewStaffRandom(Gender gender);

private:
    static Country RandomCommonCountry();
};

}  // namespace Kelm
