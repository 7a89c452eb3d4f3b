#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Scripts/Content/PlayerData.h"
#include "Scripts/Content/Rider.h"
#include "Scripts/Content/Team.h"
#include "Scripts/Core/Vendor.h"
#include "support/TestMapRecords.h"

// The field the picture tests race: the test maps' records, a career team "career" and a
// rival team "rival" of two riders each, the career's first.
inline std::vector<std::shared_ptr<Kelm::Rider>> PictureField(Vendor& store) {
    LoadTestMapRecords(store);
    store.myPlayerData = std::make_shared<Kelm::PlayerData>();
    store.myPlayerData->campaign.teamId = "career";
    std::vector<std::shared_ptr<Kelm::Rider>> entrants;
    for (const char* id : {"career", "rival"}) {
        auto team = std::make_shared<Kelm::Team>();
        team->id = team->name = id;
        store.teams.Set(id, team);
        for (int r = 0; r < 2; ++r) {
            auto rider = std::make_shared<Kelm::Rider>();
            rider->id = std::string(id) + "-" + std::to_string(r);
            rider->lastName = rider->id;
            rider->teamId = id;
            store.riders.Set(rider->id, rider);
            entrants.push_back(rider);
        }
    }
    return entrants;
}
