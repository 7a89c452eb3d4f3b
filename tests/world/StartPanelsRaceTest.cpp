// The start panels in the booted game, on the frame loop: the roll-out card and its start list
// before a road race, the distance box of the neutral roll-out, and in a time trial the start
// sheet that counts riders off the ramp, the own rider's start countdown and the split panel of
// the last kilometres, and the thumbs-up notice. One boot serves every test; each rides a short
// race of four riders.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "BootedGame.h"
#include "Scripts/Content/PlayerData.h"
#include "Scripts/Content/Race.h"
#include "Scripts/Content/Rider.h"
#include "Scripts/Content/Team.h"
#include "Scripts/Core/Vendor.h"
#include "Scripts/Riders/RiderAI.h"
#include "Scripts/Riders/RiderController.h"
#include "Scripts/UI/Ingame/UIStartListRolloutMenu.h"
#include "Scripts/UI/Ingame/UIStartSheetMenu.h"
#include "Scripts/UI/Ingame/UIThumbsUpMenu.h"
#include "Scripts/UI/Ingame/UITimesTTMenu.h"
#include "Scripts/World/Player.h"
#include "Scripts/World/SessionRacing.h"
#include "Scripts/World/World.h"
#include "WorldFixture.h"
#include "engine/Services/NumberFormat.h"
#include "engine/UI/UI.h"
#include "engine/UI/UIAnimation.h"
#include "support/FrameWait.h"
#include "support/TestMapRecords.h"

namespace {

constexpr float Frame = 0.05f;
constexpr const char* Card = "GameUI/Rollout/Card/";
constexpr const char* Sheet = "GameUI/Ingame/StartSheet/";

class StartPanelsRace : public ::testing::Test {
protected:
    static inline std::unique_ptr<Engine::Runtime> runtime;
    static inline std::vector<std::shared_ptr<Kelm::Rider>> entrants;

    static void SetUpTestSuite() {
        runtime = std::make_unique<Engine::Runtime>();
        ASSERT_TRUE(BootToStartMenu(*runtime));
        Vendor& store = *Vendor::Instance();
        LoadTestMapRecords(store);
        store.myPlayerData = std::make_shared<Kelm::PlayerData>();
        store.myPlayerData->campaign.teamId = "career";
        for (const char* id : {"career", "rival"}) {
            auto team = std::make_shared<Kelm::Team>();
            team->id = id;
            team->name = std::string(id) == "career" ? "Career Team" : "Rival <b>Team</b>";
            store.teams.Set(id, team);
        }
        entrants.clear();
        for (const char* id : {"me-0001", "mate-0002", "rival-0003", "rival-0004"})
            entrants.push_back(AddStoredRider(store, id, id[0] == 'r' ? "rival" : "career"));
        // A name with markup in it is shown as it is written.
        entrants[3]->lastName = "<color=red>Red</color>";
    }
    static void TearDownTestSuite() { runtime.reset(); }

    World& world() { return *World::Instance(); }

    void TearDown() override {
        world().Unpause();
        world().QuitGame();
        EXPECT_TRUE(RunFramesUntil(
            *runtime, [&] { return !world().Unloading(); }, 5000));
    }

    std::shared_ptr<Kelm::SessionRacing> StartAndLoad(std::shared_ptr<Kelm::Race> race,
                                                      std::shared_ptr<Kelm::Rider> own) {
        auto session = world().StartRacing(race, own, entrants, 36000, Kelm::Weather::Clear, 0, 0,
                                           0.8f, 0, 30 / World::WorldMeterFactor);
        if (session &&
            !RunFramesUntil(
                *runtime, [&] { return session->loaded && !world().SceneLoading; }, 5000))
            return nullptr;
        return session;
    }

    void Ride(float seconds) {
        for (int frame = 0; frame < static_cast<int>(seconds / Frame); ++frame)
            runtime->Step(Frame);
    }
    bool RideUntil(const std::function<bool()>& condition, float seconds) {
        for (int frame = 0; frame < static_cast<int>(seconds / Frame); ++frame) {
            if (condition())
                return true;
            runtime->Step(Frame);
        }
        return condition();
    }

    bool PressStart() {
        Engine::Handle<Engine::GameObject> start =
            runtime->Find("GameUI/Rollout/StartRacingButton");
        return start && start->GetComponent<Engine::Button>()->Press();
    }

    std::string TextAt(const std::string& path) {
        Engine::Handle<Engine::GameObject> object = runtime->Find(path);
        auto text = object ? object->GetComponent<Engine::Text>() : nullptr;
        return text ? text->text : "(no text at " + path + ")";
    }
    float Alpha(const std::string& path) {
        Engine::Handle<Engine::GameObject> object = runtime->Find(path);
        auto group = object ? object->GetComponent<Engine::CanvasGroup>() : nullptr;
        return group ? group->alpha : -1.0f;
    }
    // The rows a list shows, top to bottom.
    std::vector<Engine::GameObject*> Rows(const std::string& content) {
        std::vector<Engine::GameObject*> rows;
        Engine::Handle<Engine::GameObject> box = runtime->Find(content);
        if (!box)
            return rows;
        for (Engine::Transform* child : box->transform.Children())
            if (!child->gameObject->IsDestroyed())
                rows.push_back(child->gameObject);
        return rows;
    }
    static std::string RowText(Engine::GameObject& row, const char* path) {
        Engine::Transform* part = row.transform.Find(path);
        auto text = part ? part->gameObject->GetComponent<Engine::Text>() : nullptr;
        return text ? text->text : "";
    }
};

TEST_F(StartPanelsRace, BeforeARoadRaceTheCardDescribesItAndTheStartListNamesEveryRider) {
    auto race = Vendor::Instance()->races.Get("HighRidge-Classic");
    ASSERT_TRUE(race);
    auto session = StartAndLoad(race, entrants[0]);
    ASSERT_TRUE(session);
    runtime->Step(Frame);

    // The card of the menu "Rollout".
    EXPECT_GT(Alpha("GameUI/Rollout"), 0.0f);
    EXPECT_EQ(TextAt(std::string(Card) + "Title"), session->FullName());
    EXPECT_EQ(TextAt(std::string(Card) + "Length"),
              Engine::NumberFormat::Format(race->LengthKm(), "0.0") + "km");
    EXPECT_EQ(TextAt(std::string(Card) + "Elevation"),
              Engine::NumberFormat::Format(race->ElevationM(), "N0") + "m");
    EXPECT_EQ(Alpha(std::string(Card) + "Laps"), 0.0f) << "a race of one lap";
    EXPECT_EQ(Alpha(std::string(Card) + "Difficulty"), 1.0f);
    EXPECT_EQ(TextAt(std::string(Card) + "Difficulty/Label"), "Professional");

    // The start list: every rider once, his name in his team's colour, his race number.
    const auto rows = Rows(std::string(Card) + "StartList/Content");
    ASSERT_EQ(rows.size(), session->players.size());
    const auto* list = runtime->Find(std::string(Card) + "StartList")
                           ->GetComponent<UIStartListRolloutMenu>()
                           .Get();
    ASSERT_NE(list, nullptr);
    for (const Engine::Handle<Player>& handle : session->players) {
        const Player& player = *handle;
        SCOPED_TRACE(player.rider->id);
        const auto row = std::find_if(rows.begin(), rows.end(), [&](Engine::GameObject* r) {
            return RowText(*r, "Name") == player.rider->FullName();
        });
        ASSERT_NE(row, rows.end());
        EXPECT_EQ(RowText(**row, "Pos"), std::to_string(player.RaceNumber()));
        const auto at = std::find(session->teams.begin(), session->teams.end(), player.team);
        ASSERT_NE(at, session->teams.end());
        const Engine::Color expected =
            list->teamColors[static_cast<std::size_t>(at - session->teams.begin()) %
                             list->teamColors.size()];
        EXPECT_EQ((*row)->transform.Find("Name")->gameObject->GetComponent<Engine::Text>()->color,
                  expected);
    }
    EXPECT_GT(std::count_if(rows.begin(), rows.end(),
                            [&](Engine::GameObject* row) {
                                return RowText(*row, "Name") == "<COLOR=RED>RED</COLOR> First";
                            }),
              0)
        << "markup in a name is shown as written";
    const auto* shownName =
        rows[0]->transform.Find("Name")->gameObject->GetComponent<Engine::Text>().Get();
    EXPECT_FALSE(shownName->richText);

    // Nothing of the time trial in a road race; the distance box waits for the roll-out.
    EXPECT_EQ(Alpha(std::string(Sheet)), 0.0f);
    EXPECT_EQ(Alpha("GameUI/Ingame/RolloutBox"), 0.0f) << "hidden under the card";

    // The roll-out: the card goes, the own rider rides the neutral run-in towards the line,
    // and the box says how far he still has.
    // The box follows the watched rider: a computer rider, as the own rider has no trainer.
    const auto mate =
        std::find_if(session->players.begin(), session->players.end(),
                     [](const Engine::Handle<Player>& p) { return p->rider->id == "mate-0002"; });
    ASSERT_NE(mate, session->players.end());
    session->SetActivePlayer(*mate);
    ASSERT_TRUE(PressStart());
    ASSERT_TRUE(RideUntil([&] { return Alpha("GameUI/Ingame/RolloutBox") == 1.0f; }, 6));
    ASSERT_TRUE(RideUntil([&] { return (*mate)->riderController->distanceFromStartline > 0; }, 10));
    runtime->Step(Frame);
    const RiderController& watched = *(*mate)->riderController;
    EXPECT_EQ(TextAt("GameUI/Ingame/RolloutBox/Distance"),
              Vendor::GetDistanceString(watched.distanceFromStartline * World::WorldMeterFactor));
    EXPECT_EQ(Alpha(std::string(Sheet)), 0.0f) << "a road race has no start sheet";
    // Once over the line the box goes.
    ASSERT_TRUE(RideUntil([&] { return (*mate)->riderAI->rolledOut; }, 60));
    runtime->Step(Frame);
    EXPECT_EQ(Alpha("GameUI/Ingame/RolloutBox"), 0.0f);
}

TEST_F(StartPanelsRace, ATimeTrialStartSheetCountsRidersOffTheRampAndTheOwnStartCountsDown) {
    auto race =
        std::make_shared<Kelm::Race>(Vendor::Instance()->races.Get("HighRidge-Classic")->Clone());
    race->format = Kelm::RaceFormat::IndividualTimeTrial;
    // The player rides a rival rider: the career team starts first, so he waits his turn.
    auto session = StartAndLoad(race, entrants[2]);
    ASSERT_TRUE(session);
    runtime->Step(Frame);
    EXPECT_EQ(Alpha(Sheet), 0.0f) << "no sheet before the roll-out";
    EXPECT_EQ(Alpha("GameUI/Ingame/StartTimeTT"), 0.0f) << "no start time yet";

    ASSERT_TRUE(PressStart());
    runtime->Step(Frame);
    EXPECT_EQ(Alpha(Sheet), 1.0f);
    EXPECT_EQ(TextAt(std::string(Sheet) + "Progress/Amount"), "0/4");
    auto rows = Rows(std::string(Sheet) + "StartList/Content");
    ASSERT_EQ(rows.size(), 4u);
    const UIStartSheetMenu& sheet = *UIStartSheetMenu::Instance();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const Player& player = *session->players[rows.size() - 1 - i];
        SCOPED_TRACE(player.rider->id);
        EXPECT_EQ(RowText(*rows[i], "Name"), player.rider->FullNameNaturalCapped());
        EXPECT_EQ(RowText(*rows[i], "Number"), std::to_string(player.RaceNumber()));
        const Engine::Color background = rows[i]->GetComponent<Engine::Image>()->color;
        Engine::Color expected = UIStartSheetMenu::RowBackground(static_cast<int>(i), 1.0f);
        if (&player == session->myPlayer.Get())
            expected = sheet.activeColor;
        else if (player.team->id == "career")
            expected = sheet.friendlyColor;
        EXPECT_FLOAT_EQ(background.r, expected.r);
        EXPECT_FLOAT_EQ(background.b, expected.b);
        EXPECT_FLOAT_EQ(background.a, UIStartSheetMenu::RowBackground(static_cast<int>(i), 1).a)
            << "a tint keeps the row's alpha";
        // Before the race clock runs each start counts from the first one's.
        EXPECT_EQ(RowText(*rows[i], "Time"), UIStartSheetMenu::CountdownText(20.0 * i));
    }

    // The first rider away: on the next frame his row is gone and the count is up.
    ASSERT_TRUE(RideUntil([&] { return session->ridersStartedRamp == 1; }, 45));
    Ride(Frame * 2);
    EXPECT_EQ(TextAt(std::string(Sheet) + "Progress/Amount"), "1/4");
    rows = Rows(std::string(Sheet) + "StartList/Content");
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(RowText(*rows[0], "Name"), session->players[2]->rider->FullNameNaturalCapped());
    // The next start is 20 s after the first; the time counts down to it.
    const std::string next = RowText(*rows[0], "Time");
    EXPECT_EQ(next, UIStartSheetMenu::CountdownText(session->GetStartTimeOf(session->players[2]) -
                                                    Engine::Time::TimeSinceStart()));
    EXPECT_EQ(next.front(), '-') << next;

    // The own rider waits for his start: the countdown shows his own start time.
    EXPECT_EQ(Alpha("GameUI/Ingame/StartTimeTT"), 1.0f);
    const double ownStart = session->GetStartTimeOf(session->myPlayer);
    EXPECT_EQ(TextAt("GameUI/Ingame/StartTimeTT/Time"),
              Vendor::GetHashedTimeStringSmall(
                  static_cast<float>(ownStart - Engine::Time::TimeSinceStart()), false));
    EXPECT_GT(ownStart - Engine::Time::TimeSinceStart(), 20.0);

    // The split panel waits for the last 3 km; skipped on to them it shows the followed
    // rider, the player's own.
    EXPECT_EQ(Alpha("GameUI/Ingame/TimesTT"), 0.0f);
    session->SkipTo(0.97f);
    ASSERT_TRUE(RideUntil([&] { return Alpha("GameUI/Ingame/TimesTT") > 0.0f; }, 20));
    const Player* shown = session->ActivePlayer().Get();
    ASSERT_EQ(shown, session->myPlayer.Get());
    const RiderController& rider = *shown->riderController;
    EXPECT_LE(rider._distanceFromFinish.load() * World::WorldMeterFactor, 3000.0f);
    EXPECT_EQ(TextAt("GameUI/Ingame/TimesTT/Rider/Name"), shown->rider->FullNameAbbreviated());
    EXPECT_EQ(TextAt("GameUI/Ingame/TimesTT/Rider/Team"), shown->rider->TeamName())
        << "a team name with markup is shown as written";
    EXPECT_EQ(TextAt("GameUI/Ingame/TimesTT/Rider/Place/Position"), "1st") << "nobody finished";
    EXPECT_EQ(Alpha("GameUI/Ingame/TimesTT/Leader"), 0.0f);
    EXPECT_EQ(Alpha("GameUI/Ingame/TimesTT/Rider/Difference"), 0.0f);
    const std::string clock = TextAt("GameUI/Ingame/TimesTT/Rider/Clock/Time");
    EXPECT_EQ(clock, Vendor::GetHashedTimeStringSmall(rider.TimeElapsed(), false));
    EXPECT_FLOAT_EQ(Alpha("GameUI/Ingame/TimesTT"), 1.0f) << "the drawer stands at its reset";

    // Watching another rider: the panel keeps the old one for 0.6 s, then switches.
    const Engine::Handle<Player> other =
        session->players[0] == session->myPlayer ? session->players[1] : session->players[0];
    session->SetActivePlayer(other);
    Ride(0.4f);
    EXPECT_EQ(TextAt("GameUI/Ingame/TimesTT/Rider/Name"), shown->rider->FullNameAbbreviated());
    Ride(0.5f);
    EXPECT_EQ(TextAt("GameUI/Ingame/TimesTT/Rider/Name"), other->rider->FullNameAbbreviated());

    // Quitting the race forgets the sheet.
    world().QuitGame();
    ASSERT_TRUE(RunFramesUntil(
        *runtime, [&] { return !world().Unloading(); }, 5000));
    runtime->Step(Frame);
    EXPECT_EQ(Alpha(Sheet), 0.0f);
    EXPECT_TRUE(UIStartSheetMenu::Instance()->itemSimplexes.empty());
    EXPECT_EQ(Alpha("GameUI/Ingame/StartTimeTT"), 0.0f);
}

TEST_F(StartPanelsRace, AThumbsUpShowsTheSendersLineAsWrittenAndFades) {
    UIThumbsUpMenu* notice = UIThumbsUpMenu::Instance();
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(Alpha("GameUI/Ingame/ThumbsUp"), 0.0f);
    notice->ShowThumbsUp("<b>Kim</b> gave you a thumbs-up");
    Ride(1.0f);
    EXPECT_EQ(TextAt("GameUI/Ingame/ThumbsUp/Label"), "<b>Kim</b> gave you a thumbs-up");
    EXPECT_GT(Alpha("GameUI/Ingame/ThumbsUp"), 0.9f);
    // A second one plays the notice again from its start.
    Ride(1.5f);
    notice->ShowThumbsUp("again");
    runtime->Step(Frame);
    EXPECT_LT(Alpha("GameUI/Ingame/ThumbsUp"), 0.5f);
    Ride(4.0f);
    EXPECT_EQ(Alpha("GameUI/Ingame/ThumbsUp"), 0.0f);
}

}  // namespace
