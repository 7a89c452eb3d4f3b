// From the finish line through the screens after a race, headless on the frame loop: a seeded
// first stage of a stage race ridden to the line by the game, the classification that opens on
// its own, the race ended from it, the podium, and the stored result in its five tabs with the
// rows of the result file on disk. The screens after the race are checked in turn within one
// ride, so that each further screen adds its checks here without a ride of its own.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "BootedGame.h"
#include "Scripts/Content/Career/Season.h"
#include "Scripts/Content/PlayerData.h"
#include "Scripts/Content/Race.h"
#include "Scripts/Content/RaceResult.h"
#include "Scripts/Content/Rider.h"
#include "Scripts/Content/Team.h"
#include "Scripts/Content/TextCase.h"
#include "Scripts/Core/Vendor.h"
#include "Scripts/UI/GameUI.h"
#include "Scripts/UI/Menus/UIClassificationMenu.h"
#include "Scripts/UI/Menus/UIRaceResultMenu.h"
#include "Scripts/UI/Menus/UIStart.h"
#include "Scripts/World/Player.h"
#include "Scripts/World/SessionRacing.h"
#include "Scripts/World/World.h"
#include "WorldFixture.h"
#include "engine/Engine.h"
#include "support/TestMapRecords.h"
#include "support/UITestHarness.h"
#include "support/WrittenRecords.h"

namespace {

constexpr float Frame = 0.05f;
constexpr int PlayerId = 7911;

// What a list row shows, read from its cells.
struct Row {
    std::string name;
    std::string time;  // or points
    bool operator==(const Row&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Row& row) {
    return out << "{" << row.name << " " << row.time << "}";
}

std::string TextAt(Engine::GameObject& row, const char* path) {
    Engine::Transform* found = row.transform.Find(path);
    auto* text = found != nullptr ? found->gameObject->GetComponent<Engine::Text>().Get() : nullptr;
    return text != nullptr ? text->text : "";
}

// The rows of a list, top to bottom; `value` is the cell compared besides the name.
std::vector<Row> ListRows(Engine::Runtime& runtime, const std::string& content, const char* value) {
    std::vector<Row> rows;
    Engine::Handle<Engine::GameObject> list = runtime.Find(content);
    if (!list)
        return rows;
    for (int i = 0; i < list->transform.ChildCount(); ++i) {
        Engine::GameObject& row = *list->transform.GetChild(i)->gameObject;
        if (row.ActiveSelf())
            rows.push_back({TextAt(row, "Name"), TextAt(row, value)});
    }
    return rows;
}

// The rows a stored list of the result file should show, leader first.
std::vector<Row> FileRows(const Engine::JsonNode& rows, bool timed) {
    std::vector<Row> expected;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const Engine::JsonNode& row = rows[i];
        const std::string name = row["firstName"].get<std::string>() + " " +
                                 Kelm::ToUpperText(row["lastName"].get<std::string>());
        if (!timed) {
            expected.push_back(
                {name, std::to_string(static_cast<int>(row["points"].get<double>()))});
            continue;
        }
        const float time = row["time"].get<float>();
        const float leader = rows[0]["time"].get<float>();
        expected.push_back(
            {name, i == 0 ? Vendor::GetHashedTimeStringSmall(time, false)
                          : "+ " + Vendor::GetHashedTimeStringSmall(time - leader, false)});
    }
    return expected;
}

TEST(RaceEndScreens, FromTheFinishLineThroughTheClassificationToTheStoredResult) {
    Engine::Runtime runtime;
    ASSERT_TRUE(BootToStartMenu(runtime));
    World& world = *World::Instance();
    Vendor& store = *Vendor::Instance();
    LoadTestMapRecords(store);
    store.myPlayerData = std::make_shared<Kelm::PlayerData>();
    store.myPlayerData->id = PlayerId;
    store.myPlayerData->campaign.teamId = "career";
    store.myPlayerData->campaign.currentSeason = 0;
    store.careerSeasons = {std::make_shared<Kelm::Career::Season>()};
    store.careerSeasons.front()->Number = 1;
    std::vector<std::shared_ptr<Kelm::Rider>> entrants;
    int riderNumber = 0;
    for (const char* id : {"career", "rival"}) {
        auto team = std::make_shared<Kelm::Team>();
        team->id = id;
        team->name = std::string(id) + " team";
        team->created = true;
        store.teams.Set(id, team);
        for (int r = 0; r < 2; ++r, ++riderNumber) {
            auto rider = AddStoredRider(store, std::string(id) + "-" + std::to_string(r), id);
            rider->created = true;
            rider->stats.ftp = 4.4f + 0.15f * static_cast<float>(riderNumber);
            // Two of the four are young enough for the youth classification.
            rider->dateOfBirth =
                Engine::DateTime::UtcNow().AddDays(-365.25 * (r == 0 ? 21.5 : 30.5));
            entrants.push_back(rider);
        }
    }
    std::shared_ptr<Kelm::Race> tour = store.races.Get("RidersParadise-Tour");
    ASSERT_TRUE(tour);
    tour->entrants.clear();
    for (const auto& rider : entrants)
        tour->entrants.push_back(rider->id);
    std::shared_ptr<Kelm::Race> stage = Kelm::Race::FromStage(tour->Stages().front());
    ASSERT_TRUE(stage);
    stage->entrants = tour->entrants;

    // The player follows his riders as the team car; the game rides every rider.
    auto session =
        world.StartRacing(stage, nullptr, entrants, 36000, Kelm::Weather::Clear, 0, 0, 1, 0, 10);
    ASSERT_TRUE(session);
    ASSERT_TRUE(RideUntil(
        runtime,
        [&] { return session->loaded && !world.WaitingForPlayerReady && !world.SceneLoading; },
        600));
    world.RollOut();
    ASSERT_TRUE(RideUntil(
        runtime, [&] { return session->EveryoneFinished(); }, 900));

    // The classification comes up by itself once the field is in.
    GameUI& ui = *GameUI::Instance();
    ASSERT_TRUE(RideUntil(
        runtime, [&] { return ui.IsMenuShowing("Classification"); }, 12.5f));
    runtime.Step(Frame);
    {
        SCOPED_TRACE("classification");
        std::vector<Row> expected;
        const std::vector<Kelm::TimeResult> finishers = session->TimeResultsSorted();
        ASSERT_EQ(finishers.size(), entrants.size());
        for (std::size_t i = 0; i < finishers.size(); ++i) {
            const float time = finishers[i].time;
            expected.push_back({finishers[i].Rider()->FullNameNaturalCapped(),
                                i == 0 ? Vendor::GetHashedTimeStringSmall(time, false)
                                       : "+ " + Vendor::GetHashedTimeStringSmall(
                                                    time - finishers[0].time, false)});
        }
        EXPECT_EQ(ListRows(runtime, "GameUI/Classification/Panel/Classement/Content", "Time"),
                  expected);
        EXPECT_EQ(Engine::UITestHarness(runtime).TextOf("GameUI/Classification/Panel/Title"),
                  session->FullName());
        // Everybody is in: the race is left through Finish, not closed back to the road.
        Engine::UITestHarness harness(runtime);
        EXPECT_FALSE(harness.Click("GameUI/Classification/Panel/ButtonClose"));
        ASSERT_TRUE(harness.Click("GameUI/Classification/Panel/ButtonFinish"));
    }

    // Finish asks first; yes ends the race with its podium.
    ASSERT_TRUE(ui.IsMenuShowing("Confirm"));
    ui.ConfirmChoice();
    ASSERT_TRUE(RideUntil(
        runtime, [&] { return world.PodiumActive; }, 30));
    const std::shared_ptr<Kelm::RaceResult> result = session->raceResult;
    ASSERT_TRUE(result);

    world.QuitSessionTap();
    ASSERT_TRUE(RideUntil(
        runtime,
        [&] {
            return !world.Unloading() && !world.Session() &&
                   runtime.Scenes().GetSceneByName("StartMenu") != nullptr;
        },
        60));
    runtime.Step(Frame);

    // After the ride: the finishing list of the stored result, the career's pages over it.
    GameUI& start = *UIStart::Instance()->UI();
    UIRaceResultMenu& screen = *UIRaceResultMenu::Instance();
    ASSERT_TRUE(start.IsMenuShowing("RaceResult"));
    EXPECT_EQ(screen.raceResult, result);
    EXPECT_EQ(screen.resultsMode, Kelm::ResultsMode::Result);
    EXPECT_TRUE(start.IsMenuShowing("CampaignRaceAchieved"));

    const Engine::JsonNode written = WrittenRecord(store, PlayerId, "raceresults", result->id);
    ASSERT_FALSE(written.is_null());
    ASSERT_EQ(written["results"].size(), entrants.size());
    EXPECT_EQ(written["gcResults"].size(), entrants.size()) << "a stage has its classifications";
    EXPECT_EQ(written["youthResults"].size(), 2u);
    struct Tab {
        Kelm::ResultsMode mode;
        const char* button;  // "" for the finishing list's
        const char* key;
        bool timed;
    } tabs[] = {
        {Kelm::ResultsMode::Result, "TabResult", "results", true},
        {Kelm::ResultsMode::GC, "TabGC", "gcResults", true},
        {Kelm::ResultsMode::Sprint, "TabSprint", "sprintResults", false},
        {Kelm::ResultsMode::KOM, "TabKOM", "mountainsResults", false},
        {Kelm::ResultsMode::Youth, "TabYouth", "youthResults", true},
    };
    start.HideMenuImmediate("CampaignRaceAchieved");
    Engine::UITestHarness harness(runtime);
    for (const Tab& tab : tabs) {
        const std::string name = UIRaceResultMenu::ModeName(tab.mode);
        SCOPED_TRACE(name);
        ASSERT_TRUE(
            harness.Click(std::string("UIStart/RaceResult/Panel/TabButtons/") + tab.button));
        runtime.Step(Frame);
        EXPECT_EQ(screen.resultsMode, tab.mode);
        EXPECT_EQ(ListRows(runtime, "UIStart/RaceResult/Panel/Tabs/" + name + "/Results/Content",
                           tab.timed ? "Time" : "Points"),
                  FileRows(written[tab.key], tab.timed));
    }

    // Back from the result goes on to the career's pages, and past them to the dashboard.
    ASSERT_TRUE(harness.Click("UIStart/RaceResult/Panel/ButtonBack"));
    runtime.Step(Frame);
    EXPECT_FALSE(start.IsMenuShowing("RaceResult"));
    ASSERT_TRUE(start.IsMenuShowing("CampaignRaceAchieved"));
    ASSERT_TRUE(RideUntil(
        runtime,
        [&] {
            if (start.IsMenuShowing("CampaignRaceAchieved"))
                start.GetMenu("CampaignRaceAchieved")->SendMessage("NextAchievement");
            return start.GetCurrentPrimaryMenu() == "DashboardCampaign";
        },
        30));
}

}  // namespace
