#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Scripts/Content/Career/Season.h"
#include "Scripts/Content/Country.h"
#include "Scripts/Content/KitItem.h"
#include "Scripts/Content/PlayerData.h"
#include "Scripts/Content/Race.h"
#include "Scripts/Content/RaceResult.h"
#include "Scripts/Content/Rider.h"
#include "Scripts/Content/Sponsor.h"
#include "Scripts/Content/Staff.h"
#include "Scripts/Content/Team.h"
#include "Scripts/Content/TeamRanking.h"
#include "Scripts/Content/Tuner.h"
#include "Scripts/Core/OrderedTable.h"
#include "engine/Services/DateTime.h"

// STAND-IN for the parts of the data store (Vendor) that the career records read, until
// Vendor holds its record tables: the members carry Vendor's names and types, so switching
// the records over is replacing StoreStandIn::Instance() by Vendor::Instance(). It writes no
// files. The live one is the most recently constructed that still exists.
class StoreStandIn {
public:
    // Season points above which a team ranks World Tour or Pro Team.
    static inline const std::map<Kelm::TeamRanking, int> TeamRankingThresholds = {
        {Kelm::TeamRanking::WorldTour, 6000}, {Kelm::TeamRanking::ProTeam, 2000}};

    template <typename T>
    using Table = OrderedTable<std::string, std::shared_ptr<T>>;

    StoreStandIn();
    ~StoreStandIn();
    StoreStandIn(const StoreStandIn&) = delete;
    StoreStandIn& operator=(const StoreStandIn&) = delete;

    // Null when no store exists.
    static StoreStandIn* Instance();

    bool toSync = false;
    std::shared_ptr<Kelm::PlayerData> myPlayerData;
    std::shared_ptr<Kelm::Tuner> myTuner;
    std::vector<std::shared_ptr<Kelm::Career::Season>> careerSeasons;
    Table<Kelm::Team> teams;
    Table<Kelm::Rider> riders;
    Table<Kelm::Race> races;
    Table<Kelm::Staff> staffs;
    Table<Kelm::RaceResult> raceResults;
    Table<Kelm::Sponsor> sponsors;
    Table<Kelm::KitItem> kitItems;
    std::map<std::string, Kelm::Country> countriesDict;

    // The country under the code; for an unknown code a new "UK" / "United Kingdom" record.
    Kelm::Country GetCountry(const std::string& code) const;
    std::shared_ptr<Kelm::Team> GetTeam(const std::string& key) const;
    // 1-based place by season points, highest first; 0 for a team that is not stored.
    int GetRankingPos(const std::shared_ptr<Kelm::Team>& team) const;
    std::shared_ptr<Kelm::KitItem> GetKitItem(const std::string& id) const;
    // Keeps the rider in the table and marks the change for sync; the data files write it.
    void SaveRider(const std::shared_ptr<Kelm::Rider>& rider, bool shouldSync);

    // Heaviest painted garment of a type; throws std::invalid_argument for another type.
    static float GetMaxWeightForKit(std::string_view type);
    // Seconds from 1970-01-01 00:00:00 to the date, ignoring its kind unless local is set.
    static double DateTimeToUnixTimeStampDouble(const Engine::DateTime& date, bool local = false);

private:
    StoreStandIn* previous = nullptr;
};
