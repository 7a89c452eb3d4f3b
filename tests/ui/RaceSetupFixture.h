#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Scripts/Content/Map.h"
#include "Scripts/Content/PlayerData.h"
#include "Scripts/Content/Race.h"
#include "Scripts/Content/Rider.h"
#include "Scripts/Content/Route.h"
#include "Scripts/Content/Team.h"
#include "Scripts/Core/GameBoot.h"
#include "Scripts/Core/RemoteAssetManager.h"
#include "Scripts/Core/Vendor.h"
#include "Scripts/UI/GameUI.h"
#include "Scripts/UI/Menus/UIRacingMenu.h"
#include "Scripts/UI/Menus/UIStart.h"
#include "Scripts/World/World.h"
#include "engine/Engine.h"
#include "engine/UI/UI.h"
#include "support/FrameWait.h"
#include "support/TestMapRecords.h"
#include "support/UITestHarness.h"
#include "support/WrittenRecords.h"

// The booted game at the start menu with the test maps' records, a signed-in player whose
// records the store writes, a career team of three and two computer teams of four, and a
// circuit route on RidersParadise.
class RaceSetupFixture : public ::testing::Test {
protected:
    static constexpr int PlayerId = 5120;

    void SetUp() override {
        runtime.Scenes().loadLatencyFrames = 0;
        setenv("TAVRIN_BLUETOOTH", "simulated", 1);
        ASSERT_TRUE(GameBoot::Boot(runtime));
        if (RemoteAssetManager* assets = RemoteAssetManager::Instance())
            runtime.Destroy(*assets);
        ASSERT_TRUE(RunFramesUntil(
            runtime, [&] { return runtime.Scenes().GetSceneByName("StartMenu") != nullptr; }));
        runtime.RunFrames(3);
        store = Vendor::Instance();
        ASSERT_NE(store, nullptr);
        store->SetOfflineMode(true);
        LoadTestMapRecords(*store);
        store->myPlayerData = std::make_shared<Kelm::PlayerData>();
        store->myPlayerData->id = PlayerId;
        store->myPlayerData->auth = "key";
        store->myPlayerData->campaign.teamId = "career";
        ui = GameUI::Instance();
        start = UIStart::Instance()->UI();
        ASSERT_NE(ui, nullptr);
        ASSERT_NE(start, nullptr);
        racing = start->GetMenu("Racing")->GetComponent<UIRacingMenu>().Get();
        ASSERT_NE(racing, nullptr);
        AddTeam("career", "Kestrel Racing");
        AddTeam("alpine", "Alpine Wolves");
        AddTeam("coast", "Coast Riders");
        for (int i = 0; i < 3; ++i)
            career.push_back(AddRider("career-" + std::to_string(i), "Lene",
                                      "Kade" + std::to_string(i), "career", 1000 + i));
        for (int i = 0; i < 4; ++i) {
            alpine.push_back(AddRider("alpine-" + std::to_string(i), "Olav",
                                      "Berg" + std::to_string(i), "alpine", 5000 + 100 * i));
            coast.push_back(AddRider("coast-" + std::to_string(i), "Ines",
                                     "Mar" + std::to_string(i), "coast", 3000 + 100 * i));
        }
        // Both computer teams have a captain already, and a second one in the wrong role.
        alpine[0]->role = alpine[1]->role = Kelm::TeamRole::RoadCaptain;
        coast[3]->role = Kelm::TeamRole::RoadCaptain;
        AddCircuit();
    }

    void AddTeam(const std::string& id, const std::string& name) {
        auto team = std::make_shared<Kelm::Team>();
        team->id = id;
        team->name = name;
        team->countryCode = "BE";
        team->created = true;
        // Salaries are paid from now on: the career clock owes nothing for the years before.
        team->lastSalaryRoutine = Engine::DateTime::Now();
        store->teams.Set(id, team);
    }

    std::shared_ptr<Kelm::Rider> AddRider(const std::string& id, const std::string& first,
                                          const std::string& last, const std::string& teamId,
                                          int salary) {
        auto rider = std::make_shared<Kelm::Rider>();
        rider->id = id;
        rider->firstName = first;
        rider->lastName = last;
        rider->countryCode = "BE";
        rider->created = true;
        rider->teamId = teamId;
        rider->salary = salary;
        rider->dateOfBirth = Engine::DateTime(1998, 3, 14, Engine::DateTimeKind::Utc);
        rider->stats.ftp = 5.0f;
        rider->stats.fitness = 0.6f;
        rider->stats.sprint = rider->stats.climb = rider->stats.punchy = rider->stats.timeTrial =
            0.5f;
        store->riders.Set(id, rider);
        return rider;
    }

    // A circuit on RidersParadise: the short route's road ridden as laps.
    void AddCircuit() {
        std::shared_ptr<Kelm::Map> map = store->maps.Get("RidersParadise");
        ASSERT_TRUE(map);
        std::shared_ptr<Kelm::Route> shortRoute = map->routes.Get("RidersParadise-Short");
        ASSERT_TRUE(shortRoute);
        circuit = std::make_shared<Kelm::Route>(*shortRoute);
        circuit->id = "RidersParadise-Loop";
        circuit->name = "Paradise Loop";
        circuit->circuit = true;
        circuit->readOnly = false;
        map->routes.Set(circuit->id, circuit);
    }

    bool NoticeShown() const { return ui->IsMenuShowing("Notice"); }
    std::string NoticeText() const { return harness.TextOf("GameUI/Notice/Panel/Message"); }
    bool ConfirmShown() const { return ui->IsMenuShowing("Confirm"); }
    std::string ConfirmText() const { return harness.TextOf("GameUI/Confirm/Panel/Message"); }
    void CloseDialogs() {
        ui->HideMenuImmediate("Notice");
        ui->HideMenuImmediate("Confirm");
    }
    // Long enough for a menu's fade.
    void Frames(int count = 15) { harness.Advance(count); }

    // The text of a cell of a list row (rows share their name, so paths do not tell them apart).
    static std::string CellText(const Engine::Transform& row, const char* cell) {
        const Engine::Transform* found = row.Find(cell);
        auto text = found != nullptr ? found->gameObject->GetComponent<Engine::Text>() : nullptr;
        return text ? text->text : std::string();
    }
    // The row of a list whose cell reads `value`, or nullptr.
    Engine::GameObject* RowWith(const std::string& content, const char* cell,
                                const std::string& value) const {
        for (Engine::Transform* row : harness.Find(content).transform.Children()) {
            if (CellText(*row, cell) == value)
                return row->gameObject;
        }
        return nullptr;
    }

    // Chooses a route as a player does: the screen's route button opens the route picker, whose
    // row of that name answers the screen.
    void PickRoute(const std::string& button, const std::string& routeName) {
        ASSERT_TRUE(harness.Click(button)) << button;
        Frames();
        ASSERT_TRUE(start->IsMenuShowing("RoutePicker"));
        Engine::GameObject* row = RowWith(PickerRows, "Name", routeName);
        ASSERT_NE(row, nullptr) << routeName;
        ASSERT_TRUE(row->GetComponent<Engine::Button>()->Press());
        Frames();
        EXPECT_FALSE(start->IsMenuShowing("RoutePicker"));
    }
    static constexpr const char* PickerRows = "UIStart/RoutePicker/Panel/Routes/Content";

    // The race set-up path of a child of the screen.
    static std::string At(const std::string& below) { return "UIStart/Racing/" + below; }

    Engine::Runtime runtime;
    Engine::UITestHarness harness{runtime};
    Vendor* store = nullptr;
    GameUI* ui = nullptr;
    GameUI* start = nullptr;
    UIRacingMenu* racing = nullptr;
    std::vector<std::shared_ptr<Kelm::Rider>> career, alpine, coast;
    std::shared_ptr<Kelm::Route> circuit;
};
