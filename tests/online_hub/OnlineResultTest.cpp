// The results of an online event on the booted game against the real web service and game
// server on loopback (one of each for the suite, the server's courses cut short): finishing
// rows and classifications reach the client and fill the online result screen, and the pages
// after the ride show the server's quit statistics, also when there is nothing to show.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "Scripts/Content/Multiplayer/OnlinePlayer.h"
#include "Scripts/Content/PlayerData.h"
#include "Scripts/Content/Rider.h"
#include "Scripts/Core/Vendor.h"
#include "Scripts/Routes/GameSpline.h"
#include "Scripts/Routes/SplineMaker.h"
#include "Scripts/UI/GameUI.h"
#include "Scripts/UI/Menus/UIMultiplayerEventAchievedMenu.h"
#include "Scripts/UI/Menus/UIRemoteRaceResultMenu.h"
#include "Scripts/World/GameServerClientUtility.h"
#include "Scripts/World/Session.h"
#include "Scripts/World/World.h"
#include "engine/Core/Time.h"
#include "engine/Engine.h"
#include "engine/Services/DateTime.h"
#include "engine/Services/NumberFormat.h"
#include "online_hub/OnlinePeers.h"
#include "online_hub/OtherClient.h"
#include "online_hub/ScriptedPower.h"
#include "peers/GameServerPeer.h"
#include "peers/WebServicePeer.h"
#include "support/FrameWait.h"
#include "support/TempDir.h"
#include "support/TestMapRecords.h"
#include "support/UITestHarness.h"
#include "world/BootedGame.h"
#include "world/WorldFixture.h"

namespace {

namespace M = GameMessages;

constexpr int StartKredos = 1000;
// Every event of the suite's server finishes after this many world units, with the route's
// sprint line half way.
constexpr int CourseLength = 16;
const std::string Result = "GameUI/RemoteRaceResult";
const std::string Tabs = Result + "/Panel/Tabs/";
const std::string Pages = "UIStart/MultiplayerAchieve/Panel/Achievements/";
const std::string Next = "UIStart/MultiplayerAchieve/Panel/ButtonNext";

struct ShownRow {
    std::string position, name, value;
    bool trophy = false;
};

class OnlineResult : public ::testing::Test, protected OnlinePeers<OnlineResult> {
protected:
    static inline int userId = 0;

    static void SetUpTestSuite() {
        if (!StartPeers({"--start-kredos", std::to_string(StartKredos), "--course-length",
                         std::to_string(CourseLength)}))
            return;
        Vendor& store = *Vendor::Instance();
        LoadTestMapRecords(store);
        store.myPlayerData = std::make_shared<Kelm::PlayerData>();
        store.myPlayerData->username = "rae@example.com";
        std::tie(userId, store.myPlayerData->auth) =
            Enrol(*game, service->BaseUrl(), "rae@example.com", "Rae");
        game->RunFrames(30);
    }

    static void TearDownTestSuite() { StopPeers(); }

    void SetUp() override {
        ASSERT_TRUE(booted);
        ASSERT_NE(userId, 0);
        hub = GameServerClientUtility::Instance();
        store = Vendor::Instance();
        world = World::Instance();
        ASSERT_NE(hub, nullptr);
        hub->LoginHost = "127.0.0.1";
        hub->LoginPort = server->LoginPort();
        Engine::Time::SetTimeScale(1.0f);
    }

    void TearDown() override {
        Engine::Time::SetTimeScale(1.0f);
        // The hub sends again, as it does from its start.
        OnlineRideSender::Register(hub);
        // A test that stopped in the ride leaves it, so the next starts at the menus.
        if (world->InGame() || world->Unloading()) {
            world->QuitGame();
            Frames([&] { return !world->InGame() && !world->Unloading(); }, 20000);
        }
        hub->Disconnect();
        others.clear();
    }

    bool Frames(const std::function<bool()>& condition, int maxMs = 30000) {
        return RunFramesOnWallClock(
            *game,
            [&] {
                for (OtherClient* other : others)
                    other->Pump();
                return condition();
            },
            maxMs);
    }

    GameUI& StartUI() const { return *game->Find("UIStart")->GetComponent<GameUI>(); }

    // The rows a list shows, in display order.
    std::vector<ShownRow> Rows(const std::string& tab) const {
        std::vector<ShownRow> rows;
        Engine::UITestHarness ui(*game);
        const Engine::Transform& list = ui.Find(Tabs + tab + "/Results/Content").transform;
        for (int i = 0; i < list.ChildCount(); ++i) {
            Engine::GameObject& row = *list.GetChild(i)->gameObject;
            if (!row.ActiveSelf())
                continue;
            auto text = [&](const char* path) -> Engine::Text* {
                Engine::Transform* found = row.transform.Find(path);
                return found ? found->gameObject->GetComponent<Engine::Text>().Get() : nullptr;
            };
            ShownRow shown;
            shown.position = text("Position")->Enabled() ? text("Position")->text : "";
            shown.name = text("Name")->text;
            shown.value = text("Time") ? text("Time")->text : text("Points")->text;
            Engine::Transform* trophy = row.transform.Find("Trophy");
            shown.trophy = trophy && trophy->gameObject->GetComponent<Engine::Image>()->Enabled();
            rows.push_back(shown);
        }
        return rows;
    }

    GameServerClientUtility* hub = nullptr;
    Vendor* store = nullptr;
    World* world = nullptr;
    std::vector<OtherClient*> others;
};

// The player rides event 1 to the finish ahead of another client. Its finishing row opens
// the result screen, the other's is listed at once, the race's classifications fill the tabs
// when the event ends; Finish leads through the podium and the ride summary to the pages
// after the ride with the server's statistics, and on to the multiplayer entry.
TEST_F(OnlineResult, ARideToTheFinishFillsTheResultTabsAndThePagesAfterIt) {
    hub->InitialConnectFromUI();
    ASSERT_TRUE(Frames([&] {
        return store->myOnlinePlayer && store->myOnlinePlayer->id == userId &&
               hub->LoginClient().Connected();
    }));
    auto rider = AddStoredRider(*store, "rae-online", "");
    rider->firstName = "Rae";
    rider->lastName = "Lind";
    rider->countryCode = "GB";
    rider->dateOfBirth = Engine::DateTime::UtcNow().AddDays(-20 * 365.25);
    store->myOnlinePlayer->rider = rider;
    bool saved = false;
    hub->SetEventListener("GotPlayerDataOnSave", [&] { saved = true; });
    hub->SendSaveMultiplayerData(*store->myOnlinePlayer);
    ASSERT_TRUE(Frames([&] { return saved; }));
    ScriptedPower scripted(*hub, 600);
    // Sent while the test rides; the hub sends again however the test ends.
    OnlineRideSender::Register(&scripted);
    const std::unique_ptr<ScriptedPower, void (*)(ScriptedPower*)> restore(
        &scripted, [](ScriptedPower* sender) { OnlineRideSender::Register(&sender->hub); });
    Kelm::OnlineEvent event;
    event.id = 1;
    hub->SendEnterOnlineEvent(event);
    hub->SendJoinOnlineEvent(event);
    std::shared_ptr<Kelm::Session> session;
    ASSERT_TRUE(Frames([&] {
        session = world->Session();
        return session && session->online && world->InGame() && !world->SceneLoading &&
               session->myPlayer;
    }));

    // A second rider, slower, whose name carries markup that must show as it is.
    OtherClient bo;
    bo.email = "bo@example.com";
    std::tie(bo.userId, bo.key) = Enrol(*game, service->BaseUrl(), bo.email, "Bo");
    bo.rider = AddStoredRider(*store, "bo-online", "");
    bo.rider->firstName = "Bo";
    bo.rider->lastName = "<b>Berg</b>";
    others.push_back(&bo);
    ASSERT_TRUE(bo.JoinEvent(1, server->LoginPort(), server->GamePort(),
                             [&](const auto& condition) { return Frames(condition); }));
    bo.JoinRouteOf(session->spline.Get());
    auto ride = [&] { bo.Ride(400); };

    Engine::UITestHarness ui(*game);
    ASSERT_TRUE(Frames([&] {
        ride();
        return hub->MyOnlineEvent && !hub->MyOnlineEvent->resultsStage.empty();
    }));
    // The first row opens the screen, but only after a while; the world keeps the row too.
    EXPECT_FALSE(ui.IsShown(Result));
    ASSERT_EQ(session->results.size(), 1u);
    EXPECT_EQ(session->results[0].lastName, "Lind");
    ASSERT_TRUE(session->results[0].onlinePlayer);
    EXPECT_EQ(session->results[0].onlinePlayer->id, userId);
    ASSERT_TRUE(Frames([&] {
        ride();
        return ui.IsShown(Result);
    }));
    EXPECT_EQ(ui.TextOf(Result + "/Panel/Title"), "Paradise Loop Race");
    ASSERT_FALSE(Rows("Result").empty());

    // Bo's row is listed while the screen shows; then the event ends with the classifications.
    ASSERT_TRUE(Frames([&] {
        ride();
        return Rows("Result").size() == 2 && !hub->MyOnlineEvent->resultsSprint.empty();
    }));
    const std::vector<ShownRow> finish = Rows("Result");
    EXPECT_EQ(finish[0].name, "Rae LIND");
    EXPECT_TRUE(finish[0].trophy);
    // Markup from another player shows as it is (the last name in capitals).
    EXPECT_EQ(finish[1].name, "Bo <B>BERG</B>");
    EXPECT_EQ(finish[1].value.rfind("+ ", 0), 0u) << finish[1].value;
    EXPECT_TRUE(ui.IsShown(Result + "/Panel/TabButtons/TabGC"));
    EXPECT_TRUE(ui.IsShown(Result + "/Panel/TabButtons/TabSprint"));
    // The course has no climb: no mountains classification.
    EXPECT_FALSE(ui.IsShown(Result + "/Panel/TabButtons/TabKOM"));
    ASSERT_TRUE(ui.Tap(Result + "/Panel/TabButtons/TabSprint"));
    game->RunFrames(2);
    const std::vector<ShownRow> sprint = Rows("Sprint");
    ASSERT_EQ(sprint.size(), 2u);
    EXPECT_EQ(sprint[0].name, "Rae LIND");
    EXPECT_EQ(sprint[0].value, "20");
    EXPECT_EQ(sprint[1].value, "19");
    ASSERT_TRUE(ui.Tap(Result + "/Panel/TabButtons/TabGC"));
    game->RunFrames(2);
    EXPECT_EQ(Rows("GC").size(), 2u);
    // Only the young rider is in the youth classification.
    ASSERT_TRUE(ui.Tap(Result + "/Panel/TabButtons/TabYouth"));
    game->RunFrames(2);
    ASSERT_EQ(Rows("Youth").size(), 1u);
    EXPECT_EQ(Rows("Youth")[0].name, "Rae LIND");

    // Back leaves the ride going on under it; the in-race classification button brings the
    // result back.
    ASSERT_TRUE(ui.Tap(Result + "/Panel/ButtonBack"));
    game->RunFrames(20);
    EXPECT_FALSE(ui.IsShown(Result));
    EXPECT_TRUE(world->InGame());
    ASSERT_TRUE(ui.Tap("GameUI/Ingame/ControlButtons/ButtonClassification"));
    ASSERT_TRUE(Frames([&] { return ui.IsShown(Result); }));
    EXPECT_EQ(Rows("Result").size(), 2u);

    // Finish: the question, the podium (hurried along), its quit, the ride summary.
    ASSERT_TRUE(ui.Tap(Result + "/Panel/ButtonFinish"));
    ASSERT_TRUE(Frames([&] { return ui.IsShown("GameUI/Confirm"); }));
    ASSERT_TRUE(ui.Tap("GameUI/Confirm/Panel/Yes"));
    Engine::Time::SetTimeScale(10.0f);
    ASSERT_TRUE(Frames([&] { return ui.IsShown("GameUI/Podium"); }));
    Engine::Time::SetTimeScale(1.0f);
    ASSERT_TRUE(ui.Tap("GameUI/Podium/QuitButton"));
    ASSERT_TRUE(Frames([&] {
        return !world->InGame() && !world->Unloading() &&
               (ui.IsShown("UIStart/Activity") || ui.IsShown("UIStart/MultiplayerAchieve"));
    }));
    ASSERT_TRUE(hub->MyQuitStats.has_value());
    EXPECT_EQ(hub->MyQuitStats->eventPosition, 1);
    EXPECT_EQ(hub->MyQuitStats->totalEventStarters, 2);
    EXPECT_EQ(hub->MyQuitStats->kredosTotal, StartKredos + 300);
    if (ui.IsShown("UIStart/Activity"))
        ASSERT_TRUE(ui.Tap("UIStart/Activity/Panel/ButtonBack"));
    ASSERT_TRUE(Frames([&] { return ui.IsShown("UIStart/MultiplayerAchieve"); }));

    // The pages: rank, kredos and the place; a one-day race has no classifications page.
    auto* screen = game->Find("UIStart/MultiplayerAchieve")
                       ->GetComponent<UIMultiplayerEventAchievedMenu>()
                       .Get();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(ui.TextOf("UIStart/MultiplayerAchieve/Panel/Title"), "Paradise Loop Race");
    EXPECT_FALSE(ui.IsInteractable("UIStart/MultiplayerAchieve/Panel/ButtonPrev"));
    ASSERT_TRUE(Frames([&] { return screen->rankMenuDone; }, 10000));
    EXPECT_EQ(ui.TextOf(Pages + "Rank/XP"),
              Engine::NumberFormat::Format(hub->MyQuitStats->xpTotal, "N0") + " XP");
    ASSERT_TRUE(ui.Tap("UIStart/MultiplayerAchieve/Panel/ButtonNext"));
    EXPECT_EQ(screen->CurrentPage(), "Kredos");
    ASSERT_TRUE(Frames([&] { return screen->kredosMenuDone; }, 10000));
    EXPECT_EQ(ui.TextOf(Pages + "Kredos/Balance"), "1,300");
    EXPECT_EQ(ui.TextOf(Pages + "Kredos/Prize"), "0");
    ASSERT_TRUE(ui.Tap("UIStart/MultiplayerAchieve/Panel/ButtonNext"));
    EXPECT_EQ(screen->CurrentPage(), "Result");
    EXPECT_TRUE(ui.IsShown(Pages + "Result/Podium"));
    EXPECT_EQ(ui.TextOf(Pages + "Result/Podium/Position"), "1st");
    EXPECT_EQ(ui.TextOf(Pages + "Result/Starters"), "out of 2 starters");
    ASSERT_TRUE(ui.Tap("UIStart/MultiplayerAchieve/Panel/ButtonNext"));
    game->RunFrames(2);
    EXPECT_FALSE(StartUI().IsMenuShowing("MultiplayerAchieve"));
    EXPECT_TRUE(StartUI().IsMenuShowing("Dashboard"));
    bo.game.SendGameMessage(GameMessage::Quit, {});
    others.clear();
}

// What the pages and the result screen show when there is nothing to show: no statistics
// (the server never answered the quit), statistics without a session or an event place, and
// the end of an event that was never joined.
TEST_F(OnlineResult, WithNothingToShowThePagesAndTheResultShowTheirEmptyState) {
    ASSERT_FALSE(world->InGame());
    Engine::UITestHarness ui(*game);
    GameUI& start = StartUI();
    struct Case {
        const char* name;
        std::optional<Kelm::OnlineQuitStats> stats;
        bool rankShown;
    };
    const Case cases[] = {
        {"no statistics", std::nullopt, false},
        {"left before the finish", Kelm::OnlineQuitStats{"Free ride", 10, 5, 15, 20, 0, 20, 0, 3},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        hub->MyQuitStats = c.stats;
        world->snapshotSession.reset();
        start.ShowMenu("MultiplayerAchieve");
        Frames([&] { return !c.rankShown || ui.IsInteractable(Next); }, 5000);
        EXPECT_EQ(start.IsMenuShowing("MultiplayerAchieve"), c.rankShown);
        EXPECT_EQ(ui.TextOf("GameUI/Notice/Panel/Message").find("rror"), std::string::npos);
        if (!c.rankShown) {
            EXPECT_TRUE(start.IsMenuShowing("Dashboard"));
            // The multiplayer entry may answer with a notice of its own.
            GameUI::Instance()->HideMenuImmediate("Notice");
            continue;
        }
        EXPECT_EQ(ui.TextOf("UIStart/MultiplayerAchieve/Panel/Title"), "Free ride");
        // Without a session the rank page is the only page: Next closes.
        ASSERT_TRUE(ui.Tap(Next));
        game->RunFrames(2);
        EXPECT_FALSE(start.IsMenuShowing("MultiplayerAchieve"));
        EXPECT_TRUE(start.IsMenuShowing("Dashboard"));
    }

    // The server's end of an event this client never joined opens nothing.
    hub->MyOnlineEvent.reset();
    hub->InvokeEvent("FinishedEventResultMenu");
    RideUntil(
        *game, [] { return false; }, UIRemoteRaceResultMenu::ShowDelaySeconds + 1.0f);
    EXPECT_FALSE(ui.IsShown(Result));
}

// The count-ups take as long on the unscaled clock whatever the time scale, and never more
// than a few seconds however large the sums: counted in frames of 0.05 s of wall time.
TEST_F(OnlineResult, CountUpsRunByElapsedTimeWhateverTheTimeScale) {
    ASSERT_FALSE(world->InGame());
    GameUI& start = StartUI();
    auto* screen = game->Find("UIStart/MultiplayerAchieve")
                       ->GetComponent<UIMultiplayerEventAchievedMenu>()
                       .Get();
    ASSERT_NE(screen, nullptr);
    constexpr float Frame = 0.05f;
    const int longest =
        static_cast<int>((0.5 + UIMultiplayerEventAchievedMenu::LongestCountSeconds) / Frame + 3);
    std::vector<int> rankFrames, kredosFrames;
    for (float scale : {0.05f, 1.0f, 20.0f}) {
        SCOPED_TRACE(scale);
        hub->MyQuitStats = Kelm::OnlineQuitStats{"Race", 0, 50000, 50000, 0, 100000, 100000, 2, 9};
        screen->rankMenuDone = screen->kredosMenuDone = false;
        Engine::Time::SetTimeScale(scale);
        start.ShowMenu("MultiplayerAchieve");
        int frames = 0;
        while (!screen->rankMenuDone && frames < 10 * longest) {
            game->Step(Frame);
            ++frames;
        }
        rankFrames.push_back(frames);
        // The kredos page on its own: the sequence needs a session, the count does not.
        screen->achievements->ShowMenu("Kredos");
        frames = 0;
        while (!screen->kredosMenuDone && frames < 10 * longest) {
            game->Step(Frame);
            ++frames;
        }
        kredosFrames.push_back(frames);
        start.HideMenu("MultiplayerAchieve");
    }
    Engine::Time::SetTimeScale(1.0f);
    hub->MyQuitStats.reset();
    for (std::size_t i = 0; i < rankFrames.size(); ++i) {
        EXPECT_LE(rankFrames[i], longest);
        EXPECT_GT(rankFrames[i], 0.5 / Frame);
        EXPECT_NEAR(rankFrames[i], rankFrames[0], 1);
        EXPECT_LE(kredosFrames[i], longest);
        EXPECT_NEAR(kredosFrames[i], kredosFrames[0], 1);
    }
}

}  // namespace
