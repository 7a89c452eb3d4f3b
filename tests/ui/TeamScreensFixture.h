#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Scripts/Content/Finances.h"
#include "Scripts/Content/KitItem.h"
#include "Scripts/Content/PlayerData.h"
#include "Scripts/Content/Race.h"
#include "Scripts/Content/Rider.h"
#include "Scripts/Content/Team.h"
#include "Scripts/Core/DataManagement.h"
#include "Scripts/Core/GameBoot.h"
#include "Scripts/Core/RemoteAssetManager.h"
#include "Scripts/Core/StringCompressor.h"
#include "Scripts/Core/Vendor.h"
#include "Scripts/UI/GameUI.h"
#include "Scripts/UI/Menus/UIStart.h"
#include "Scripts/UI/Menus/UITeamMenu.h"
#include "engine/Engine.h"
#include "engine/Services/FileSystem.h"
#include "engine/Services/Json.h"
#include "engine/UI/UI.h"
#include "support/UITestHarness.h"
#include "support/WrittenRecords.h"

// The booted game with a signed-in player whose records the store writes, a created team
// open in the team editor and helpers to make riders and read the written files.
class TeamScreens : public ::testing::Test {
protected:
    static constexpr int PlayerId = 4021;

    void SetUp() override {
        runtime.Scenes().loadLatencyFrames = 0;
        ASSERT_TRUE(GameBoot::Boot(runtime));
        // No web service here: the content pass would raise its own notices.
        if (RemoteAssetManager* assets = RemoteAssetManager::Instance())
            runtime.Destroy(*assets);
        runtime.RunFrames(3);
        store = Vendor::Instance();
        ASSERT_NE(store, nullptr);
        store->SetOfflineMode(true);
        store->myPlayerData = std::make_shared<Kelm::PlayerData>();
        store->myPlayerData->id = PlayerId;
        store->myPlayerData->auth = "key";
        ui = GameUI::Instance();
        start = UIStart::Instance()->UI();
        ASSERT_NE(ui, nullptr);
        ASSERT_NE(start, nullptr);
        team = AddTeam("myteam", "Kestrel Racing", 500000);
        teamMenu = UITeamMenu::Instance();
        ASSERT_NE(teamMenu, nullptr);
        teamMenu->team = team;
    }

    std::shared_ptr<Kelm::Team> AddTeam(const std::string& id, const std::string& name,
                                        int kredos) {
        auto made = std::make_shared<Kelm::Team>();
        made->id = id;
        made->name = name;
        made->kredos = kredos;
        made->countryCode = "BE";
        made->created = true;
        // Salaries are paid from now on: the career clock owes nothing for the years before.
        made->lastSalaryRoutine = Engine::DateTime::Now();
        store->teams.Set(id, made);
        return made;
    }

    // One rider's equipment for the team costs `total`: a single priced bike.
    void SetEquipmentTotal(Kelm::Team& of, int total) {
        auto bike = std::make_shared<Kelm::KitItem>();
        bike->id = "KitBikes_Priced" + std::to_string(total);
        bike->cost = total;
        store->kitItems.Set(bike->id, bike);
        of.kit = Kelm::Kit();
        of.ttKit = Kelm::Kit();
        of.kit.bike = bike->id;
    }

    // A created rider; with a team, under contract from a year ago for `yearsLeft` more.
    std::shared_ptr<Kelm::Rider> AddRider(const std::string& id, const std::string& first,
                                          const std::string& last,
                                          const std::shared_ptr<Kelm::Team>& of = nullptr,
                                          double yearsLeft = 0, int salary = 0) {
        auto made = std::make_shared<Kelm::Rider>();
        made->id = id;
        made->firstName = first;
        made->lastName = last;
        made->countryCode = "BE";
        made->created = true;
        made->dateOfBirth = Engine::DateTime(1998, 3, 14, Engine::DateTimeKind::Utc);
        made->stats.ftp = 5.2f;
        made->stats.fitness = 0.6f;
        made->stats.sprint = made->stats.climb = made->stats.punchy = made->stats.timeTrial = 0.5f;
        made->salary = salary;
        if (of) {
            made->teamId = of->id;
            const Engine::DateTime now = Engine::DateTime::UtcNow();
            made->contractStart = now.AddYears(-1);
            made->contractEnds = now.AddDays(yearsLeft * 365.25);
        }
        store->riders.Set(id, made);
        return made;
    }

    std::shared_ptr<Kelm::Race> AddFutureRace(const std::string& id,
                                              const std::shared_ptr<Kelm::Rider>& entrant) {
        auto race = std::make_shared<Kelm::Race>();
        race->id = id;
        race->name = "Race " + id;
        race->created = true;
        race->date = Engine::DateTime::Now().AddDays(20);
        race->entrants.push_back(entrant->id);
        store->races.Set(id, race);
        return race;
    }

    // The JSON the store wrote for a record, after the background writer is drained.
    Engine::JsonNode WrittenRecord(const std::string& dataset, const std::string& id) {
        return ::WrittenRecord(*store, PlayerId, dataset, id);
    }

    bool NoticeShown() const { return ui->IsMenuShowing("Notice"); }
    std::string NoticeText() const { return harness.TextOf("GameUI/Notice/Panel/Message"); }
    void CloseNotice() { ui->HideMenuImmediate("Notice"); }
    void Seconds(float seconds) { harness.AdvanceSeconds(seconds); }

    Engine::Runtime runtime;
    Engine::UITestHarness harness{runtime};
    Vendor* store = nullptr;
    GameUI* ui = nullptr;
    GameUI* start = nullptr;
    UITeamMenu* teamMenu = nullptr;
    std::shared_ptr<Kelm::Team> team;
};
