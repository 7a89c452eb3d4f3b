// The way into online play on the booted game, against the real web service and game server
// on loopback (one of each, and one login, for the whole suite): "Online play" on the start
// dashboard, the multiplayer dashboard with its profile, news and events list (Enter through
// the login server), the free-ride set-up handing the player's choices to the hub, and the
// whole way through an online race with another client and back.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Scripts/BracBluetooth/BracBluetoothComponent.h"
#include "Scripts/Content/Multiplayer/OnlinePlayer.h"
#include "Scripts/Content/Route.h"
#include "Scripts/Core/ImageLoader.h"
#include "Scripts/Online/GameMessages.h"
#include "Scripts/Routes/SplineMaker.h"
#include "Scripts/UI/Ingame/UIIngameChat.h"
#include "Scripts/UI/Menus/UIDashboard.h"
#include "Scripts/UI/Menus/UIDashboardMultiplayer.h"
#include "Scripts/UI/Menus/UIFreeRideMenu.h"
#include "Scripts/UI/Menus/UIIngameRidersMenu.h"
#include "Scripts/UI/Menus/UIMultiplayerEventAchievedMenu.h"
#include "Scripts/UI/ServerText.h"
#include "Scripts/World/GameServerClientUtility.h"
#include "Scripts/World/RemotePlayer.h"
#include "Scripts/World/Session.h"
#include "Scripts/World/World.h"
#include "account/AccountFixture.h"
#include "engine/Services/FileSystem.h"
#include "engine/Services/Json.h"
#include "engine/Services/Png.h"
#include "engine/Services/WebFetch.h"
#include "online_hub/OtherClient.h"
#include "peers/GameServerPeer.h"
#include "support/FolderWebFetch.h"
#include "support/TestMapRecords.h"
#include "support/TrainerPairing.h"
#include "world/WorldFixture.h"

namespace {

namespace M = GameMessages;
const std::string Dash = "UIStart/DashboardMultiplayer/";
const std::string Editor = "UIStart/MultiplayerEditPlayer/Panel/";
constexpr int CourseLength = 16;
const std::string Free = "UIStart/FreeRide/";
const std::string RowsPath = Dash + UIDashboardMultiplayer::EventsListPath + "/Content";

class MultiplayerScreens : public ::testing::Test {
protected:
    static inline std::unique_ptr<Device> device;
    static inline std::unique_ptr<TempDir> serverData;
    static inline std::unique_ptr<GameServerPeer> server;
    static inline std::unique_ptr<GameRun> run;

    static void SetUpTestSuite() {
        device = std::make_unique<Device>();
        serverData = std::make_unique<TempDir>("tavrin-gameserver");
        // Every event's course is cut short, so the journey's race ends within seconds.
        server = std::make_unique<GameServerPeer>(
            serverData->Path(), device->service.BaseUrl(), 0, 0,
            std::vector<std::string>{"--course-length", std::to_string(CourseLength)});
        // The player's setting, read by the hub as the game starts.
        setenv("TAVRIN_LOGIN_SERVER", ("127.0.0.1:" + std::to_string(server->LoginPort())).c_str(),
               1);
        run = std::make_unique<GameRun>(*device);
        if (!run->booted)
            return;
        run->Register("online@example.org", "secret1");
        run->LogIn("online@example.org", "secret1");
        run->CloseNotice();
        LoadTestMapRecords(run->Store());
    }

    static void TearDownTestSuite() {
        run.reset();
        server.reset();
        serverData.reset();
        device.reset();
        unsetenv("TAVRIN_LOGIN_SERVER");
    }

    void SetUp() override {
        ASSERT_TRUE(run && run->booted);
        hub = GameServerClientUtility::Instance();
        ASSERT_NE(hub, nullptr);
    }

    // "Online play" on the start dashboard until the multiplayer dashboard is up with the login
    // server's profile and events.
    // With `tap`, as the player taps it; else at once, as the online pages do when they close.
    void GoOnline(bool tap = true) {
        hub->Disconnect();
        run->CloseNotice();
        run->StartUI().ShowMenuImmediate("Dashboard");
        run->Settle(0.5f);
        if (tap)
            ASSERT_TRUE(run->harness->Tap("UIStart/Dashboard/Panel/ButtonMultiplayer"));
        else
            UIDashboard::Instance()->SelectMultiplayerInstant();
        ASSERT_TRUE(run->Pump([&] {
            return run->Menu() == UIDashboardMultiplayer::MenuName &&
                   run->Store().onlineEvents.size() == 3 && !hub->News.empty();
        })) << run->NoticeText();
        run->Settle(0.6f);
    }

    // The hub handles a message as the pump hands it one from the login server.
    void Receive(GameMessage type, const Bytes& payload) {
        hub->HandleGameMessage(static_cast<std::uint16_t>(type), payload, false);
        run->Settle(0.1f);
    }

    std::vector<Engine::GameObject*> Rows(const std::string& contentPath) const {
        std::vector<Engine::GameObject*> rows;
        for (Engine::Transform* child : run->harness->Find(contentPath).transform.Children())
            rows.push_back(child->gameObject);
        return rows;
    }
    static std::string TextAt(Engine::GameObject& row, const std::string& path) {
        Engine::Transform* found = row.transform.Find(path);
        auto text = found ? found->gameObject->GetComponent<Engine::Text>() : nullptr;
        return text ? text->text : "<missing " + path + ">";
    }
    static bool ActiveAt(Engine::GameObject& row, const std::string& path) {
        Engine::Transform* found = row.transform.Find(path);
        return found != nullptr && found->gameObject->ActiveInHierarchy();
    }
    GameServerClientUtility* hub = nullptr;
};

TEST_F(MultiplayerScreens, OnlinePlayOnTheStartDashboardConnectsAndShowsTheMultiplayerDashboard) {
    GoOnline();
    EXPECT_FALSE(run->Global().IsMenuShowing("LoadingMini"));
    EXPECT_FALSE(run->NoticeShown()) << run->NoticeText();
    EXPECT_EQ(World::Instance()->gameMode, GameMode::Multiplayer);
    const Kelm::OnlinePlayer& profile = *run->Store().myOnlinePlayer;
    EXPECT_EQ(run->harness->TextOf(Dash + UIDashboardMultiplayer::KredosPath),
              std::to_string(profile.kredos));
    EXPECT_EQ(run->harness->TextOf(Dash + UIDashboardMultiplayer::NewsPath),
              "Welcome to online riding.");
    // The server's three events, in its order, each with its route's figures.
    const auto rows = Rows(RowsPath);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(TextAt(*rows[0], "Name"), "Paradise Loop Race");
    EXPECT_EQ(TextAt(*rows[1], "Name"), "High Ridge Group Ride");
    const auto route = run->Store().onlineEvents[0].Route(run->Store());
    ASSERT_TRUE(route);
    EXPECT_EQ(TextAt(*rows[0], "Length"),
              Engine::NumberFormat::Format(route->LengthKm(), "0.0") + "km");
    EXPECT_FALSE(run->harness->IsShown(Dash + UIDashboardMultiplayer::NoEventsPath));
    // The free-ride button shows the login server's announcement.
    EXPECT_EQ(run->harness->TextOf(Dash + "Panel/ButtonFreeRide/Map"), "Riders Paradise");
    EXPECT_FALSE(run->harness->IsShown(Dash + "Panel/ButtonFreeRide/Friends"));

    // Leaving closes both connections and goes back to the start dashboard.
    ASSERT_TRUE(run->harness->Tap(Dash + "Panel/ButtonLeave"));
    run->Settle(0.6f);
    EXPECT_EQ(run->Menu(), "Dashboard");
    EXPECT_FALSE(hub->LoginClient().Connected());
}

TEST_F(MultiplayerScreens, ARefusedLoginSaysWhyAndLeavesThePlayerOnTheDashboard) {
    hub->Disconnect();
    Kelm::PlayerData& player = *run->Store().myPlayerData;
    const std::string key = player.auth;
    player.auth = "not-the-key";
    run->StartUI().ShowMenuImmediate("Dashboard");
    ASSERT_TRUE(run->harness->Tap("UIStart/Dashboard/Panel/ButtonMultiplayer"));
    EXPECT_TRUE(run->Pump([&] { return run->NoticeShown(); })) << "no answer";
    player.auth = key;
    run->Settle(0.6f);
    EXPECT_EQ(run->NoticeText(), "Your login has expired. Please log in again.");
    EXPECT_FALSE(run->Global().IsMenuShowing("LoadingMini"));
    EXPECT_EQ(run->Menu(), "Dashboard");
    run->CloseNotice();
}

TEST_F(MultiplayerScreens, EnteringAnEventCountsThePlayerAtOnceAndLeavingTakesHimOut) {
    GoOnline(false);
    auto rows = Rows(RowsPath);
    ASSERT_EQ(rows.size(), 3u);
    Engine::GameObject& race = *rows[0];
    ASSERT_TRUE(run->Store().onlineEvents[0].entries.empty());
    EXPECT_EQ(TextAt(race, "Entrants"), "0 entrants");
    EXPECT_EQ(TextAt(race, "ButtonEnter/Label"), "Enter");
    EXPECT_FALSE(ActiveAt(race, "ButtonJoin"));

    run->harness->TapAt(
        Engine::RectTransform::CanvasRectOf(*race.transform.Find("ButtonEnter")->gameObject)
            .center() *
        Engine::Canvas::RootOf(race)->ScaleFactor());
    ASSERT_TRUE(run->Pump([&] { return !hub->enteredEventIds.empty(); }));
    run->Settle(0.1f);
    // The server's list still has nobody in it; the row counts the player already.
    EXPECT_TRUE(run->Store().onlineEvents[0].entries.empty());
    EXPECT_EQ(TextAt(race, "Entrants"), "1 entrant");
    EXPECT_EQ(TextAt(race, "ButtonEnter/Label"), "Entered");
    // The event starts within the join window: Join is offered at once.
    EXPECT_TRUE(ActiveAt(race, "ButtonJoin"));
    EXPECT_FALSE(ActiveAt(race, "EnteredLabel"));

    run->harness->TapAt(
        Engine::RectTransform::CanvasRectOf(*race.transform.Find("ButtonEnter")->gameObject)
            .center() *
        Engine::Canvas::RootOf(race)->ScaleFactor());
    ASSERT_TRUE(run->Pump([&] { return hub->enteredEventIds.empty(); }));
    run->Settle(0.1f);
    EXPECT_EQ(TextAt(race, "Entrants"), "0 entrants");
    EXPECT_EQ(TextAt(race, "ButtonEnter/Label"), "Enter");
    EXPECT_FALSE(ActiveAt(race, "ButtonJoin"));
}

// An event of the login server's list, as JSON; it starts `minutes` from now.
Engine::JsonNode EventJson(int id, Kelm::OnlineEventType type, const char* mapId,
                           const char* routeId, const std::string& name, int minutes,
                           std::vector<int> entries, std::vector<std::string> categories) {
    Kelm::OnlineEvent event;
    event.id = id;
    event.name = name;
    event.type = type;
    event.mapId = mapId;
    event.routeId = routeId;
    event.minPaceWPKG = 2.0f;
    event.maxPaceWPKG = 4.5f;
    event.entries = std::move(entries);
    event.categories = std::move(categories);
    event.datetime = Engine::DateTime::FromUnixSeconds(
                         Engine::DateTime::UtcNow().ToUnixSecondsInt() + std::int64_t{minutes} * 60)
                         .ToIsoString();
    return Engine::Json::ToJson(event);
}

TEST_F(MultiplayerScreens, TheEventsListFollowsWhatTheServerSends) {
    GoOnline(false);
    const int me = run->Store().myOnlinePlayer->id;
    const int other = me + 1000;
    using T = Kelm::OnlineEventType;
    const std::string markup = "<color=#ff0000>Free</color> <b>kredos</b>";
    const std::string longName(100, 'x');
    struct Row {
        std::string name;
        bool race;
        std::string entrants;
        bool join, enteredLabel;
    };
    struct Case {
        const char* what;
        std::vector<Engine::JsonNode> events;
        std::vector<int> entered;
        std::vector<Row> rows;
    };
    const std::vector<Case> cases = {
        {"no events", {}, {}, {}},
        {"a race and a ride, the ride entered with one other",
         {EventJson(1, T::Race, "RidersParadise", "RidersParadise-Short", markup, 30, {},
                    {"A", "C"}),
          EventJson(2, T::Ride, "HighRidge", "HighRidge-Flat", longName, 60, {other}, {})},
         {2},
         {{markup, true, "0 entrants", false, false},
          {ServerText::Capped(longName, ServerText::EventNameLength), false, "2 entrants", true,
           false}}},
        {"the server already lists the player, who has left since",
         {EventJson(1, T::Race, "RidersParadise", "RidersParadise-Short", "Loop", 30, {me}, {})},
         {},
         {{"Loop", true, "0 entrants", false, false}}},
        {"entered, a little over two hours before the start: join opens later",
         {EventJson(3, T::Race, "HighRidge", "HighRidge-Summit", "Summit", 125, {me}, {})},
         {3},
         {{"Summit", true, "1 entrant", false, true}}},
        {"an event on a route this player does not have is left out",
         {EventJson(4, T::Ride, "Atlantis", "Atlantis-Loop", "Nowhere", 30, {}, {}),
          EventJson(2, T::Ride, "HighRidge", "HighRidge-Flat", "Ridge", 30, {}, {})},
         {},
         {{"Ridge", false, "0 entrants", false, false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Receive(GameMessage::EventEntries, M::Json{Engine::Json::ToText(c.entered)}.Encode());
        Engine::JsonNode list = Engine::JsonNode::array();
        for (const Engine::JsonNode& event : c.events)
            list.push_back(event);
        Receive(GameMessage::Events, M::Json{Engine::Json::Dump(list)}.Encode());
        const auto rows = Rows(RowsPath);
        EXPECT_EQ(run->harness->IsShown(Dash + UIDashboardMultiplayer::NoEventsPath),
                  c.rows.empty());
        ASSERT_EQ(rows.size(), c.rows.size());
        for (std::size_t i = 0; i < rows.size(); ++i) {
            Engine::GameObject& row = *rows[i];
            const Row& want = c.rows[i];
            EXPECT_EQ(TextAt(row, "Name"), want.name);
            EXPECT_EQ(ActiveAt(row, "IconRace"), want.race);
            EXPECT_EQ(ActiveAt(row, "IconRide"), !want.race);
            EXPECT_EQ(ActiveAt(row, "Categories"), want.race);
            EXPECT_EQ(ActiveAt(row, "WPKG"), !want.race);
            EXPECT_EQ(TextAt(row, "Entrants"), want.entrants);
            EXPECT_EQ(ActiveAt(row, "ButtonJoin"), want.join);
            EXPECT_EQ(ActiveAt(row, "EnteredLabel"), want.enteredLabel);
            if (!want.race)
                EXPECT_EQ(TextAt(row, "WPKG"), "2.0 - 4.5 w/kg");
            if (want.enteredLabel)
                EXPECT_EQ(TextAt(row, "EnteredLabel")
                              .rfind("You have entered this event\nJoin opens in ", 0),
                          0u);
        }
    }
    // Server text stays plain: its markup is shown, never applied.
    Receive(GameMessage::Events,
            M::Json{"[" +
                    Engine::Json::Dump(EventJson(1, T::Race, "RidersParadise",
                                                 "RidersParadise-Short", markup, 30, {}, {"A"})) +
                    "]"}
                .Encode());
    auto rows = Rows(RowsPath);
    ASSERT_EQ(rows.size(), 1u);
    auto name = rows[0]->transform.Find("Name")->gameObject->GetComponent<Engine::Text>();
    EXPECT_EQ(name->DisplayString(), markup);
    auto group = [&](const char* box) {
        return rows[0]
            ->transform.Find(std::string("Categories/") + box)
            ->gameObject->GetComponent<Engine::CanvasGroup>()
            ->alpha;
    };
    EXPECT_FLOAT_EQ(group("CatA"), 1.0f);
    EXPECT_FLOAT_EQ(group("CatB"), 0.1f);
}

TEST_F(MultiplayerScreens, AnEventsPictureComesOnlyFromWhereTheGameTrustsAndWithinItsSize) {
    GoOnline(false);
    TempDir pictures("tavrin-pictures");
    const auto picture = [](int side) {
        Engine::Png::Image image{side, side, std::vector<std::uint8_t>(side * side * 4)};
        std::uint32_t noise = 7;
        for (std::uint8_t& byte : image.rgba)
            byte = static_cast<std::uint8_t>((noise = noise * 1664525u + 1013904223u) >> 24);
        return Engine::Png::Encode(image).Value();
    };
    Engine::FileSystem::WriteFile(pictures.Path() / "small.png", picture(8));
    // Above the cap for a server's picture (noise does not compress).
    Engine::FileSystem::WriteFile(pictures.Path() / "large.png", picture(900));
    const auto transport = std::make_shared<FolderWebFetch>(pictures.Path());
    const std::shared_ptr<Engine::WebFetch> before = Engine::WebFetch::Current();
    Engine::WebFetch::Use(transport);
    struct Case {
        std::string url;
        bool shown;
        int requests;
    };
    const std::string service = Vendor::CurrentHost();
    const Case cases[] = {
        {"https://pictures.example.org/small.png", true, 1},
        {service + "/pictures/small.png", true, 1},
        {"http://pictures.example.org/small.png", false, 0},
        {"https://pictures.example.org/large.png", false, 1},
        {"https://pictures.example.org/missing.png", false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        Engine::JsonNode event = EventJson(1, Kelm::OnlineEventType::Race, "RidersParadise",
                                           "RidersParadise-Short", "Loop", 30, {}, {});
        event["imageURL"] = c.url;
        Receive(GameMessage::Events, M::Json{"[" + Engine::Json::Dump(event) + "]"}.Encode());
        run->Settle(0.3f);
        const auto rows = Rows(RowsPath);
        ASSERT_EQ(rows.size(), 1u);
        auto image =
            rows[0]->transform.Find("BG/Image")->gameObject->GetComponent<Engine::RawImage>();
        EXPECT_EQ(image->texture != nullptr, c.shown);
        EXPECT_EQ(transport->RequestsFor(c.url), c.requests);
    }
    Engine::WebFetch::Use(before);
}

TEST_F(MultiplayerScreens, TheRankBarNamesTheNextRankBelowTheTopAndNothingAtIt) {
    struct Case {
        int xp;
        int rank;
        std::string xpText, progress;
        float fill;
    };
    const Case cases[] = {
        {0, 1, "0 XP", "+100 until rank 2", 0.0f},
        {250, 2, "250 XP", "+150 until rank 3", 0.5f},
        {980099, 99, "980,099 XP", "+1 until rank 100", 1.0f - 1.0f / 19701.0f},
        {980100, 100, "980,100 XP", "", 1.0f},
        {2000000, 100, "2,000,000 XP", "", 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xp);
        const auto bar = UIDashboardMultiplayer::RankBarFor(c.xp);
        EXPECT_EQ(bar.rank, c.rank);
        EXPECT_EQ(bar.xp, c.xpText);
        EXPECT_EQ(bar.progress, c.progress);
        EXPECT_NEAR(bar.fill, c.fill, 1e-4f);
    }
    // On the screen, through its showing.
    GoOnline(false);
    run->Store().myOnlinePlayer->xp = 980099;
    run->StartUI().ShowMenu(UIDashboardMultiplayer::MenuName);
    run->Settle(0.2f);
    const std::string bar = Dash + UIDashboardMultiplayer::RankingBarPath;
    EXPECT_EQ(run->harness->TextOf(bar + "/XPProgress"), "+1 until rank 100");
    EXPECT_EQ(run->harness->TextOf(bar + "/Rank/Label"), "99");
    run->Store().myOnlinePlayer->xp = 980100;
    run->StartUI().ShowMenu(UIDashboardMultiplayer::MenuName);
    run->Settle(0.2f);
    EXPECT_EQ(run->harness->TextOf(bar + "/XPProgress"), "");
    EXPECT_EQ(run->harness->TextOf(bar + "/XP"), "980,100 XP");
    EXPECT_NEAR(run->harness->Get<Engine::RectTransform>(bar + "/Fill").sizeDelta.x,
                run->harness->Get<Engine::RectTransform>(bar + "/BG").sizeDelta.x, 0.01f);
}

TEST_F(MultiplayerScreens, TheFreeRideStartsOnlyWithARouteAndHandsTheChoicesToTheHub) {
    GoOnline(false);
    // Two riders on the free ride, one a friend; no free-ride server (port 0), so a start
    // ends at the hub's notice instead of a ride.
    run->Store().myOnlinePlayer->friends = {41};
    const std::string population =
        R"([{"id": 41, "name": "<b>Bo</b>", "country": "SE", "rank": 7, "tp": false},)"
        R"( {"id": 42, "name": "Cy", "country": "NO", "rank": 1, "tp": false}])";
    Receive(GameMessage::FreeRideMeta,
            M::FreeRideMeta{"127.0.0.1", 0, "RidersParadise", 2, 1, population}.Encode());
    EXPECT_EQ(run->harness->TextOf(Dash + "Panel/ButtonFreeRide/Friends"), "1");
    EXPECT_TRUE(run->harness->IsShown(Dash + "Panel/ButtonFreeRide/Friends"));
    ASSERT_TRUE(run->harness->Tap(Dash + "Panel/ButtonFreeRide"));
    run->Settle(0.6f);
    ASSERT_EQ(run->Menu(), UIFreeRideMenu::MenuName);
    UIFreeRideMenu& screen = *UIFreeRideMenu::Instance();
    EXPECT_EQ(run->harness->TextOf(Free + "Panel/Tabs/Route/Name"), "Riders Paradise");
    ASSERT_TRUE(screen.selectedRoute) << "the map's default route";
    const auto riders = Rows(Free + UIFreeRideMenu::RidersListPath + "/Content");
    ASSERT_EQ(riders.size(), 2u);
    EXPECT_EQ(TextAt(*riders[0], "Name"), "<b>Bo</b>");
    EXPECT_EQ(riders[0]->transform.Find("Friend")->gameObject->GetComponent<Engine::Image>()->color,
              run->Store().friendColor);
    EXPECT_NE(riders[1]->transform.Find("Friend")->gameObject->GetComponent<Engine::Image>()->color,
              run->Store().friendColor);

    const auto notice = [&] {
        const std::string text = run->NoticeShown() ? run->NoticeText() : "";
        run->CloseNotice();
        return text;
    };
    const auto answerConfirm = [&](bool yes) {
        ASSERT_TRUE(run->Global().IsMenuShowing("Confirm"));
        ASSERT_TRUE(
            run->harness->Click(yes ? "GameUI/Confirm/Panel/Yes" : "GameUI/Confirm/Panel/No"));
        run->Settle(0.3f);
    };
    // No route: refused before anything else.
    const auto route = screen.selectedRoute;
    screen.selectedRoute.reset();
    ASSERT_TRUE(run->harness->Click(Free + "Panel/ButtonStart"));
    run->Settle(0.3f);
    EXPECT_EQ(notice(), UIFreeRideMenu::NoRouteNotice);
    EXPECT_EQ(hub->FreeRide.routeId, "");
    screen.selectedRoute = route;

    // No power source paired: the question; NO leaves everything as it was.
    ASSERT_TRUE(run->harness->Click(Free + "Panel/TabButtons/TabDiscipline"));
    run->Settle(0.3f);
    ASSERT_TRUE(run->harness->Click(Free + "Panel/Tabs/Discipline/Button_TT"));
    ASSERT_TRUE(run->harness->Click(Free + "Panel/ButtonStart"));
    run->Settle(0.3f);
    answerConfirm(false);
    EXPECT_EQ(hub->FreeRide.routeId, "");
    EXPECT_FALSE(run->LoadingShown());

    // Riding with a rider: his id and the choices go to the hub, which has no server to join.
    run->harness->TapAt(Engine::RectTransform::CanvasRectOf(*riders[0]).center() *
                        Engine::Canvas::RootOf(*riders[0])->ScaleFactor());
    run->Settle(0.3f);
    EXPECT_EQ(run->harness->TextOf("GameUI/Confirm/Panel/Message"),
              "Are you ready to ride with <b>Bo</b>? Pressing YES will start your ride.");
    answerConfirm(true);
    answerConfirm(true);  // without a power source
    EXPECT_EQ(hub->FreeRide.RideWith, 41);
    EXPECT_EQ(hub->FreeRide.routeId, route->id);
    EXPECT_EQ(hub->FreeRide.Discpline, Kelm::Discipline::TimeTrial);
    ASSERT_TRUE(hub->FreeRide.Workout);
    EXPECT_EQ(hub->FreeRide.Workout->id, Kelm::Workout::NoWorkoutId);
    EXPECT_EQ(notice(), "Open world ride is currently unavailable. Please try again later.");
    EXPECT_FALSE(run->LoadingShown());

    // A plain start with the test reading source on: no question, and nobody to ride with.
    World::Instance()->TestReading.enabled = true;
    ASSERT_TRUE(run->harness->Click(Free + "Panel/ButtonStart"));
    run->Settle(0.3f);
    World::Instance()->TestReading.enabled = false;
    EXPECT_FALSE(run->Global().IsMenuShowing("Confirm"));
    EXPECT_EQ(hub->FreeRide.RideWith, 0);
    EXPECT_EQ(notice(), "Open world ride is currently unavailable. Please try again later.");
}

TEST(ServerImages, OnlyHttpsOrTheWebServiceItselfAreFetched) {
    setenv("TAVRIN_WEB_URL", "http://127.0.0.1:8123", 1);
    struct Case {
        const char* url;
        bool fetched;
    };
    const Case cases[] = {
        {"https://pictures.example.org/event.png", true},
        {"HTTPS://pictures.example.org/event.png", true},
        {"http://127.0.0.1:8123/bundles/event.png", true},
        {"http://pictures.example.org/event.png", false},
        {"http://127.0.0.1:8123@elsewhere.example.org/event.png", false},
        {"http://127.0.0.1:81234/event.png", false},
        {"file:///etc/passwd", false},
        {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ImageLoader::IsServerImageAddress(c.url), c.fetched) << c.url;
    unsetenv("TAVRIN_WEB_URL");
}

TEST(ServerTexts, AreCutToTheirLengthWithoutControlCharacters) {
    EXPECT_EQ(ServerText::Capped("Ada", 5), "Ada");
    EXPECT_EQ(ServerText::Capped("abcdef", 5), "abcd\u2026");
    EXPECT_EQ(ServerText::Capped("\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9", 3), "\u00e9\u00e9\u2026");
    EXPECT_EQ(ServerText::Capped("a\nb\tc", 10), "a b c");
    EXPECT_EQ(ServerText::Capped("a\nb", 10, true), "a\nb");
}

// The whole way as a player goes it, against the real servers: "Online play", the online
// rider edited and saved, an event entered and joined from its row, ridden on the simulated
// trainer beside another client, chat both ways, the other rider followed with his own panel,
// the finish, the online result and the pages after the ride with the server's statistics,
// and back to the multiplayer dashboard.
TEST_F(MultiplayerScreens, APlayerEditsHisRiderRidesAnEventWithAnotherAndSeesHowItWent) {
    GoOnline();
    Engine::UITestHarness& ui = *run->harness;
    Vendor& store = run->Store();
    auto tapObject = [&](Engine::GameObject& object) {
        ui.TapAt(Engine::RectTransform::CanvasRectOf(object).center() *
                 Engine::Canvas::RootOf(object)->ScaleFactor());
    };

    // The online rider: names, weight, FTP and a pedalling expression, saved to the server.
    ASSERT_TRUE(ui.Tap(Dash + "Panel/ButtonEditPlayer"));
    run->Settle(0.6f);
    ASSERT_EQ(run->Menu(), "MultiplayerEditPlayer");
    run->Type(Editor + "Tabs/Identity/InputFieldFirstName", "Ada");
    run->Type(Editor + "Tabs/Identity/InputFieldLastName", "Quist");
    run->Type(Editor + "Tabs/Metrics/InputFieldWeight", "66");
    ASSERT_TRUE(ui.Click(Editor + "Tab_Power"));
    run->Settle(0.2f);
    ui.SetSlider(Editor + "Tabs/Power/SliderFTP", 0.5f);
    ASSERT_TRUE(ui.Click(Editor + "Tab_Appearance"));
    run->Settle(0.2f);
    ASSERT_TRUE(ui.Click(Editor + "Tabs/Appearance/PexNext"));
    ASSERT_TRUE(ui.Click(Editor + "ButtonSave"));
    ASSERT_TRUE(run->Pump([&] { return run->Menu() == UIDashboardMultiplayer::MenuName; }))
        << run->NoticeText();
    run->Settle(0.6f);
    ASSERT_TRUE(store.myOnlinePlayer && store.myOnlinePlayer->rider);
    EXPECT_EQ(store.myOnlinePlayer->rider->lastName, "Quist");
    EXPECT_FLOAT_EQ(store.myOnlinePlayer->rider->weight, 66.0f);
    EXPECT_EQ(ui.TextOf(Dash + UIDashboardMultiplayer::RiderNamePath),
              store.myOnlinePlayer->rider->FullNameNaturalCapped());

    // The trainer: the game's simulated one, paired as the equipment screen pairs it.
    BracBluetoothComponent* link = Vendor::Bluetooth->Component.Get();
    ASSERT_NE(link, nullptr);
    ASSERT_TRUE(PairDevice(*run->runtime, *link, Kelm::Bluetooth::ServiceType::Power));

    // Enter the race from its row, then Join.
    std::vector<Engine::GameObject*> rows = Rows(RowsPath);
    ASSERT_FALSE(rows.empty());
    Engine::GameObject& race = *rows[0];
    ASSERT_EQ(TextAt(race, "Name"), "Paradise Loop Race");
    tapObject(*race.transform.Find("ButtonEnter")->gameObject);
    ASSERT_TRUE(run->Pump([&] { return !hub->enteredEventIds.empty(); }));
    run->Settle(0.2f);
    ASSERT_TRUE(ActiveAt(race, "ButtonJoin"));
    tapObject(*race.transform.Find("ButtonJoin")->gameObject);
    World& world = *World::Instance();
    std::shared_ptr<Kelm::Session> session;
    ASSERT_TRUE(run->Pump(
        [&] {
            session = world.Session();
            return session && session->online && world.InGame() && !world.SceneLoading &&
                   session->myPlayer;
        },
        60000))
        << run->NoticeText();

    // A second player joins the same event from a client of his own, riding 400 W.
    OtherClient bo;
    bo.email = "bo@example.org";
    std::tie(bo.userId, bo.key) =
        EnrolOnWebService(*run->runtime, run->device.service.BaseUrl(), bo.email, "Bo");
    ASSERT_NE(bo.userId, 0);
    bo.rider = AddStoredRider(store, "bo-online", "");
    bo.rider->firstName = "Bo";
    bo.rider->lastName = "Berg";
    bool riding = false;
    auto frames = [&](const std::function<bool()>& condition, int maxMs = 30000) {
        return run->Pump(
            [&] {
                bo.Pump();
                if (riding)
                    bo.Ride(400);
                return condition();
            },
            maxMs);
    };
    ASSERT_TRUE(bo.JoinEvent(1, server->LoginPort(), server->GamePort(), frames));
    // His client puts him on the event's route, as it does once the route is loaded.
    bo.JoinRouteOf(session->spline.Get());
    riding = true;
    RemotePlayer* other = nullptr;
    ASSERT_TRUE(frames([&] {
        for (const auto& handle : session->remotePlayers)
            if (RemotePlayer* rider = handle.Get();
                rider && rider->onlinePlayer && rider->onlinePlayer->id == bo.userId &&
                rider->player && rider->player->riderAI && rider->player->riderAI->rolledOut)
                other = rider;
        return other != nullptr;
    })) << "Bo's rider never rode in this client's world";

    // Bo writes to everybody; the bubble shows his words as written.
    bo.game.SendGameMessage(GameMessage::ChatMessage,
                            M::ChatSent{0, "Good luck <i>Ada</i>"}.Encode());
    UIIngameChat* chat = UIIngameChat::Instance();
    ASSERT_NE(chat, nullptr);
    ASSERT_TRUE(frames([&] {
        const Engine::Transform* bubble = chat->transform->Find("UserBubble");
        return bubble && !bubble->gameObject->DestroyQueued() &&
               bubble->Find("Message")->gameObject->GetComponent<Engine::Text>()->DisplayString() ==
                   "Good luck <i>Ada</i>";
    }));

    // The player follows Bo by tapping his row in the riders list: Bo's own panel.
    UIIngameRidersMenu* list = UIIngameRidersMenu::Instance();
    ASSERT_NE(list, nullptr);
    UIIngameRidersMenu::Row row;
    ASSERT_TRUE(frames([&] {
        row = list->RowOf(other->player);
        return row && row->row && row->row->ActiveInHierarchy();
    }));
    tapObject(*row->row.Get());
    const std::string panel = "GameUI/Ingame/SpectatingOnline/";
    ASSERT_TRUE(frames([&] {
        return ui.Get<Engine::CanvasGroup>("GameUI/Ingame/SpectatingOnline").alpha == 1.0f;
    })) << "following Bo shows no panel";
    EXPECT_EQ(session->ActivePlayer(), other->player);
    EXPECT_EQ(ui.TextOf(panel + "WatchingBar/WatchingLabel"),
              other->onlinePlayer->rider->FullNameNaturalCapped());

    // The player answers through the panel's message button.
    // The course is short: the player may have finished already, the online result over the
    // ride. Back returns to the ride, which goes on under it.
    const std::string result = "GameUI/RemoteRaceResult";
    if (ui.IsShown(result))
        ASSERT_TRUE(ui.Tap(result + "/Panel/ButtonBack"));
    frames([&] { return !ui.IsShown(result); }, 2000);
    ASSERT_TRUE(ui.Tap(panel + "Buttons/Chat"));
    run->Settle(0.3f);
    run->Type("GameUI/Input/Panel/InputField", "thanks Bo");
    ASSERT_TRUE(ui.Tap("GameUI/Input/Panel/OK"));
    const Bytes* toBo = nullptr;
    ASSERT_TRUE(frames([&] {
        toBo = OtherClient::Last(bo.fromGame, GameMessage::ChatMessage);
        return toBo != nullptr;
    }));
    const M::ChatReceived line = M::ChatReceived::Decode(*toBo);
    EXPECT_EQ(line.text, "thanks Bo");
    EXPECT_EQ(line.sender, store.myOnlinePlayer->id);

    // The finish: both riders' rows reach the online result, which opens over the ride.
    ASSERT_TRUE(frames([&] { return session->results.size() >= 2; }, 90000))
        << "results " << session->results.size();
    if (!ui.IsShown(result))
        ASSERT_TRUE(ui.Tap("GameUI/Ingame/ControlButtons/ButtonClassification"));
    ASSERT_TRUE(frames([&] { return ui.IsShown(result); }));
    EXPECT_EQ(ui.TextOf(result + "/Panel/Title"), "Paradise Loop Race");
    ASSERT_TRUE(ui.Tap(result + "/Panel/ButtonFinish"));
    ASSERT_TRUE(frames([&] { return ui.IsShown("GameUI/Confirm"); }));
    ASSERT_TRUE(ui.Tap("GameUI/Confirm/Panel/Yes"));
    ASSERT_TRUE(frames([&] { return ui.IsShown("GameUI/Podium"); }, 60000));
    ASSERT_TRUE(ui.Tap("GameUI/Podium/QuitButton"));
    ASSERT_TRUE(frames(
        [&] {
            return !world.InGame() && !world.Unloading() &&
                   (ui.IsShown("UIStart/Activity") || ui.IsShown("UIStart/MultiplayerAchieve"));
        },
        60000));
    if (ui.IsShown("UIStart/Activity"))
        ASSERT_TRUE(ui.Tap("UIStart/Activity/Panel/ButtonBack"));
    ASSERT_TRUE(frames([&] { return ui.IsShown("UIStart/MultiplayerAchieve"); }));

    // The pages after the ride show the server's statistics: rank, kredos, the place.
    ASSERT_TRUE(hub->MyQuitStats.has_value());
    EXPECT_GE(hub->MyQuitStats->eventPosition, 1);
    EXPECT_EQ(hub->MyQuitStats->totalEventStarters, 2);
    const std::string pages = "UIStart/MultiplayerAchieve/Panel/";
    auto* screen = run->runtime->Find("UIStart/MultiplayerAchieve")
                       ->GetComponent<UIMultiplayerEventAchievedMenu>()
                       .Get();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(ui.TextOf(pages + "Title"), "Paradise Loop Race");
    ASSERT_TRUE(frames([&] { return screen->rankMenuDone; }, 10000));
    ASSERT_TRUE(ui.Tap(pages + "ButtonNext"));
    ASSERT_TRUE(frames([&] { return screen->kredosMenuDone; }, 10000));
    EXPECT_EQ(ui.TextOf(pages + "Achievements/Kredos/Balance"),
              Engine::NumberFormat::Format(hub->MyQuitStats->kredosTotal, "N0"));
    ASSERT_TRUE(ui.Tap(pages + "ButtonNext"));
    EXPECT_EQ(screen->CurrentPage(), "Result");
    EXPECT_EQ(ui.TextOf(pages + "Achievements/Result/Starters"), "out of 2 starters");
    ASSERT_TRUE(ui.Tap(pages + "ButtonNext"));
    // And back online: the multiplayer dashboard again, with the edited rider.
    ASSERT_TRUE(frames([&] { return run->Menu() == UIDashboardMultiplayer::MenuName; }))
        << run->Menu() << " " << run->NoticeText();
    bo.game.SendGameMessage(GameMessage::Quit, {});
    frames([&] { return false; }, 300);
}

}  // namespace
