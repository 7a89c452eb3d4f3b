// The multiplayer dashboard in a real window (SDL's offscreen driver), filled as the login
// server fills it: the profile with its rider preview, the rank bar, the news, a race and a
// ride in the events list and the free-ride button, each drawn where the layout puts it; then
// the free-ride set-up with the riders on the free ride. The pictures are kept in test-shots/
// of the test's folder (and in TAVRIN_KEEP_SHOTS=DIR).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "OffscreenGame.h"
#include "Pictures.h"
#include "Scripts/Content/Multiplayer/FreeRideMeta.h"
#include "Scripts/Content/Multiplayer/OnlineEvent.h"
#include "Scripts/Content/Multiplayer/OnlinePlayer.h"
#include "Scripts/Content/Rider.h"
#include "Scripts/Core/Vendor.h"
#include "Scripts/UI/GameUI.h"
#include "Scripts/UI/Menus/UIStart.h"
#include "Scripts/World/GameServerClientUtility.h"
#include "engine/Desktop/DesktopBackEnd.h"
#include "engine/Engine.h"
#include "engine/Services/FileSystem.h"
#include "engine/UI/UI.h"

using namespace Engine;
using Pictures::Near;
using Pictures::Rgb;

namespace {

// Builds an event that starts `minutes` from the moment of the call, so the list never depends on
// the date the test is run. The pace range and the categories are the same for each event made
// here.
Kelm::OnlineEvent Event(int id, Kelm::OnlineEventType type, const char* map, const char* route,
                        const char* name, int minutes) {
    Kelm::OnlineEvent event;
    event.id = id;
    event.name = name;
    event.type = type;
    event.mapId = map;
    event.routeId = route;
    event.minPaceWPKG = 2.0f;
    event.maxPaceWPKG = 4.5f;
    event.categories = {"A", "B", "C"};
    // The sum is done in 64-bit seconds and then written as ISO text: 30 minutes adds 30 * 60 =
    // 1800 seconds to the present UTC time.
    event.datetime = DateTime::FromUnixSeconds(DateTime::UtcNow().ToUnixSecondsInt() +
                                               std::int64_t{minutes} * 60)
                         .ToIsoString();
    return event;
}

}  // namespace

// Works in two rounds, the dashboard and then the free-ride set-up. Each round puts its data into
// the shared store and hub, shows the menu, lets it run, takes a picture and measures areas of it
// against the colour they lie on.
TEST(MultiplayerDashboardDraw, TheProfileTheEventsAndTheButtonsAreDrawnWhereTheLayoutPutsThem) {
    OffscreenGame game;
    if (!game.Start())
        GTEST_SKIP() << "no OpenGL can be had here: " << game.error;
    ASSERT_TRUE(game.BootOffline(7004));
    Vendor& store = *Vendor::Instance();
    // The profile carries the same id the game was booted with, 7004, and is in the store before
    // the dashboard is shown.
    auto profile = std::make_shared<Kelm::OnlinePlayer>();
    profile->id = 7004;
    profile->xp = 2600;
    profile->kredos = 12500;
    profile->medalsGold = 1;
    profile->medalsSilver = 3;
    profile->medalsBronze = 4;
    profile->category = Kelm::RiderCategory::B;
    // The rider is an object of its own and has to exist before its name, country and cadence are
    // written through the pointer.
    profile->rider = std::make_shared<Kelm::Rider>();
    profile->rider->firstName = "Ada";
    profile->rider->lastName = "Lindqvist";
    profile->rider->countryCode = "SE";
    profile->rider->cadence = 85;
    store.myOnlinePlayer = profile;
    // One race and one ride, half an hour and an hour ahead; the list is later expected to hold
    // exactly these two rows.
    store.onlineEvents = {Event(1, Kelm::OnlineEventType::Race, "RidersParadise",
                                "RidersParadise-Short", "Paradise Loop Race", 30),
                          Event(2, Kelm::OnlineEventType::Ride, "HighRidge", "HighRidge-Flat",
                                "High Ridge Group Ride", 60)};
    GameServerClientUtility& hub = *GameServerClientUtility::Instance();
    hub.News = "Welcome to online riding.";
    hub.FreeRide.mapId = "RidersParadise";
    hub.FreeRideUsers = 12;
    // 2 is the id of the group ride above, so one listed event is entered and the other is not.
    hub.enteredEventIds = {2};

    GameUI& start = *UIStart::Instance()->StartUI();
    start.ShowMenuImmediate("DashboardMultiplayer");
    game.runtime->RunFrames(30);
    // The dashboard belongs to the start screen's own GameUI, so hiding the menus of the main
    // instance removes notices lying over it and leaves the dashboard showing. It comes after the
    // 30 frames, to catch what opened during them.
    GameUI::Instance()->HideAllMenusImmediate(false);
    game.backEnd->CaptureNextFrame();
    game.runtime->Step();
    auto taken = game.backEnd->TakeCapture();
    ASSERT_TRUE(taken.has_value());
    // A reference into `taken`, which therefore has to stay untouched while the lambdas below read
    // from it.
    const Png::Image& image = *taken;
    const auto png = Png::Encode(image).Value();
    // The path is relative to the working directory, and a folder that already exists is no error,
    // so repeated runs overwrite the same pictures.
    std::filesystem::create_directories("test-shots");
    FileSystem::WriteFile("test-shots/dashboard-multiplayer.png", png);
    if (const char* keep = std::getenv("TAVRIN_KEEP_SHOTS"))
        FileSystem::WriteFile(std::string(keep) + "/dashboard-multiplayer.png", png);

    EXPECT_GT(Pictures::ColourCount(image), 200u) << "not a blank picture";
    const std::string root = "UIStart/DashboardMultiplayer/Panel/";
    // Counts the pixels in an object's rectangle that differ from the given ground. Paths are
    // relative to the dashboard's panel, and a missing object yields 0, which fails the thresholds
    // as well as the expectation.
    const auto inkIn = [&](const std::string& path, Rgb background) {
        auto object = game.runtime->Find(root + path);
        EXPECT_TRUE(object) << path;
        return object
                   ? Pictures::Inside(image, OffscreenGame::Pixels(*object), background).differing
                   : 0;
    };
    // Reads one pixel 3 in from the left edge at mid height, where a button shows its own colour
    // and not its text.
    const auto edgeOf = [&](const std::string& path) {
        auto object = game.runtime->Find(root + path);
        EXPECT_TRUE(object) << path;
        const Rect r = object ? OffscreenGame::Pixels(*object) : Rect{};
        return Pictures::At(image, static_cast<int>(r.x + 3), static_cast<int>(r.y + r.height / 2));
    };
    // The ground has to match where the object lies: the title is on the panel, while the profile,
    // the preview and the news are on the slightly lighter container. With the wrong one, bare
    // ground could count as drawn content.
    const Rgb panel{0x20, 0x24, 0x28}, container{0x26, 0x2B, 0x31}, go{0x2E, 0x7D, 0x32};
    EXPECT_GT(inkIn("Title", panel), 200) << "the title";
    EXPECT_GT(inkIn("PlayerContainer/Profile/RiderName", container), 150) << "the rider's name";
    // A preview fills an area where text covers only thin strokes, so far more pixels are asked
    // for than for the name.
    EXPECT_GT(inkIn("PlayerContainer/RiderImage", container), 2000) << "the rider preview";
    EXPECT_GT(inkIn("PlayerContainer/News/Content", container), 100) << "the news";
    EXPECT_GT(inkIn("Rankings/RankingBar/XP", panel), 50) << "the experience";
    EXPECT_GT(inkIn("Rankings/RankingBar/Fill", panel), 200) << "the rank bar's fill";
    EXPECT_GT(inkIn("KredosBox/Kredos", panel), 100) << "the balance";
    EXPECT_TRUE(Near(edgeOf("ButtonFreeRide"), go));
    EXPECT_GT(inkIn("ButtonFreeRide/Map", go), 50) << "the free ride's map";
    auto content = game.runtime->Find(root + "Events/List/Content");
    ASSERT_TRUE(content);
    // The exact count comes before the loop, since a loop over an empty list would pass without
    // checking anything.
    ASSERT_EQ(content->transform.Children().size(), 2u);
    for (Transform* row : content->transform.Children()) {
        const Rect r = OffscreenGame::Pixels(*row->gameObject);
        EXPECT_GT(Pictures::Inside(image, r, Rgb{0x2A, 0x2F, 0x35}).differing, 3000)
            << "an event row with its texts and profile";
    }

    // The free-ride set-up on the announced map, with the riders on it.
    Kelm::Population bo, cy;
    bo.id = 41;
    bo.name = "Bo Berg";
    bo.country = "NO";
    bo.rank = 7;
    cy.id = 42;
    cy.name = "Cy Dahl";
    cy.country = "DK";
    cy.rank = 2;
    // The riders are handed over before the menu is shown, on top of the map id set for the
    // dashboard, which the free ride still holds.
    hub.FreeRide.population = {bo, cy};
    start.ShowMenuImmediate("FreeRide");
    game.runtime->RunFrames(30);
    // Done again for the second picture, because notices may have come up during the frames just
    // run.
    GameUI::Instance()->HideAllMenusImmediate(false);
    game.backEnd->CaptureNextFrame();
    game.runtime->Step();
    auto freeRide = game.backEnd->TakeCapture();
    ASSERT_TRUE(freeRide.has_value());
    const auto freeRidePng = Png::Encode(*freeRide).Value();
    FileSystem::WriteFile("test-shots/free-ride.png", freeRidePng);
    if (const char* keep = std::getenv("TAVRIN_KEEP_SHOTS"))
        FileSystem::WriteFile(std::string(keep) + "/free-ride.png", freeRidePng);
    const Rgb screen{0x1B, 0x1F, 0x24};
    // Does for the second picture what `inkIn` does for the first; that one is bound to the
    // dashboard's image and path and cannot be reused here.
    const auto freeInk = [&](const std::string& path, Rgb background) {
        auto object = game.runtime->Find("UIStart/FreeRide/Panel/" + path);
        EXPECT_TRUE(object) << path;
        return object ? Pictures::Inside(*freeRide, OffscreenGame::Pixels(*object), background)
                            .differing
                      : 0;
    };
    EXPECT_GT(freeInk("Title", screen), 200) << "the title";
    EXPECT_GT(freeInk("Tabs/Route/Name", screen), 200) << "the map's name";
    EXPECT_GT(freeInk("Tabs/Route/Image", screen), 2000) << "the map's picture";
    // The graph lies on the route button, so it is measured against the button's colour and not
    // the screen's.
    EXPECT_GT(freeInk("Tabs/Route/Button_Route/ElevationGraph", Rgb{0x2A, 0x2F, 0x35}), 1000)
        << "the route's profile";
    auto riders = game.runtime->Find("UIStart/FreeRide/Panel/Riders/List/Content");
    ASSERT_TRUE(riders);
    // One row for each of the two riders put into the population above.
    ASSERT_EQ(riders->transform.Children().size(), 2u);
    for (Transform* row : riders->transform.Children())
        EXPECT_GT(
            Pictures::Inside(*freeRide, OffscreenGame::Pixels(*row->gameObject), screen).differing,
            1000)
            << "a rider on the free ride";
    // The back end goes first, while the runtime is still alive, the same order as the teardown in
    // ControlsDrawTest. A failed ASSERT returns before this point and leaves the clean-up to the
    // destructor of `game`.
    game.backEnd.reset();
    game.runtime.reset();
}
