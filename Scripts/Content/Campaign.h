#pragma once

#include <memory>
#include <string>

#include "Scripts/Content/Career/Season.h"
#include "engine/Services/JsonFields.h"

namespace Kelm {

// STAND-IN for the player's career state (stored in the profile as "campaign"): only the
// fields and the season lookup the career records read. The campaign rules replace it.
class Campaign {
public:
    std::string teamId;     // the career team
    int currentSeason = 0;  // 0-based index into the store's career seasons

    static void Describe(Engine::JsonFields<Campaign>& f) {
        f.Add("teamId", &Campaign::teamId);
        f.Add("currentSeason", &Campaign::currentSeason);
    }

    // The loaded season at currentSeason; null when there is none.
    std::shared_ptr<Career::Season> CurrentSeason() const;
};

}  // namespace Kelm
