/*
 * Fills a Vendor store for tests from two sources: map, route and race records read through the
 * content index, and two small teams made up in code. The two functions do not call each other, so
 * a test can use either alone.
 */
#include "support/TestMapRecords.h"

#include <stdexcept>
#include <string>

#include "Scripts/Content/PlayerData.h"
#include "Scripts/Content/Rider.h"
#include "Scripts/Content/Team.h"
#include "Scripts/Core/Vendor.h"
#include "engine/Services/ContentIndex.h"

void LoadTestMapRecords(Vendor& store) {
    const auto& content = Engine::ContentIndex::Instance();
    for (const char* dataset : {"maps", "routes", "races"}) {
        const std::string category = std::string("records/") + dataset;
        for (const std::string& name : content.Names(category)) {
            auto text = content.ReadText(category, name);
            // Records handed over before the unreadable one stay in the store when this throws.
            if (!text)
                throw std::runtime_error("unreadable record " + category + "/" + name);
            if (std::string(dataset) == "maps")
                store.HandleMapsJson(name, text.Value());
            else if (std::string(dataset) == "routes")
                store.HandleRoutesJson(name, text.Value());
            else
                store.HandleRacesJson(name, text.Value());
        }
    }
}

// Replaces the store's player data and makes "career" the player's team. With `perTeam` 2 the
// result is career-0, career-1, rival-0, rival-1, in that order; with 0 both teams exist without
// riders. The returned pointers refer to the same riders that were given to the store.
std::vector<std::shared_ptr<Kelm::Rider>> AddCareerAndRival(Vendor& store, int perTeam) {
    store.myPlayerData = std::make_shared<Kelm::PlayerData>();
    store.myPlayerData->campaign.teamId = "career";
    std::vector<std::shared_ptr<Kelm::Rider>> riders;
    for (const char* id : {"career", "rival"}) {
        auto team = std::make_shared<Kelm::Team>();
        team->id = team->name = id;
        store.teams.Set(id, team);
        for (int r = 0; r < perTeam; ++r) {
            auto rider = std::make_shared<Kelm::Rider>();
            rider->id = std::string(id) + "-" + std::to_string(r);
            rider->lastName = rider->id;
            rider->teamId = id;
            store.riders.Set(rider->id, rider);
            riders.push_back(rider);
        }
    }
    return riders;
}
