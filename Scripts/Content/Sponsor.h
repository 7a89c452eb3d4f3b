#pragma once

#include <string>

#include "Scripts/Content/Country.h"
#include "Scripts/Content/DataItem.h"

namespace Kelm {

// A sponsor that funds teams. Sponsors arrive with the player's synchronised files and are
// never made by the game.
class Sponsor : public DataItem {
public:
    std::string id;  // the file name; not stored
    std::string name;
    std::string countryCode;
    std::string category;  // business category
    int budget = 0;        // kredos a year over all teams

    static void Describe(Engine::JsonFields<Sponsor>& f) {
        f.Base<DataItem>();
        f.Add("name", &Sponsor::name);
        f.Add("countryCode", &Sponsor::countryCode);
        f.Add("category", &Sponsor::category);
        f.Add("budget", &Sponsor::budget);
    }

    Country country() const;
    // The budget left after every team's sponsorship with this sponsor; may be negative.
    int GetBudgetAvailable() const;
};

}  // namespace Kelm
