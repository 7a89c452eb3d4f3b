// The end of a short race in a real window (SDL's offscreen driver): the bunch markers on the
// skipper's profile, the podium with its three riders and its buttons, and the ride summary
// with its figures in their boxes, each drawn where the layout puts it. TAVRIN_KEEP_SHOTS=DIR
// keeps the pictures.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "OffscreenGame.h"
#include "Pictures.h"
#include "Scripts/Content/PlayerData.h"
#include "Scripts/Content/Race.h"
#include "Scripts/Content/Rider.h"
#include "Scripts/Content/Team.h"
#include "Scripts/Core/GameBoot.h"
#include "Scripts/Core/RemoteAssetManager.h"
#include "Scripts/Core/Vendor.h"
#include "Scripts/Presentation/CameraManager.h"
#include "Scripts/Presentation/RiderFocus.h"
#include "Scripts/Riders/RiderController.h"
#include "Scripts/UI/GameUI.h"
#include "Scripts/UI/Ingame/UIRiderGraphPoints.h"
#include "Scripts/UI/UIService.h"
#include "Scripts/World/Player.h"
#include "Scripts/World/Podium.h"
#include "Scripts/World/SessionRacing.h"
#include "Scripts/World/World.h"
#include "engine/Desktop/DesktopBackEnd.h"
#include "engine/Engine.h"
#include "engine/Render/Camera.h"
#include "engine/Render/RenderSettings.h"
#include "engine/Services/FileSystem.h"
#include "engine/Spline/SplineComponent.h"
#include "engine/Spline/SplineFollower.h"
#include "support/TestMapRecords.h"

using namespace Engine;
using Pictures::Near;
using Pictures::Rgb;

namespace {

// Plays one short race from boot to ride summary and checks captured pictures against the
// rectangles the layout gives. The game moves on only through explicit runtime steps, so each
// stage polls a condition with a limit counted in game seconds, then captures a frame and samples
// it. The stages share one runtime, world and session and each starts from the state the last one
// left, so their order is fixed and a failed ASSERT ends the run.
constexpr float Frame = 0.05f;
// Five times Frame, so a 30 second limit costs at most 120 steps instead of about 600.
constexpr float LongFrame = 0.25f;

// The cast truncates, so adding 0.5 rounds to the nearest step: 0.5 becomes 127.5, then 128, where
// plain truncation would give 127. Alpha is dropped and nothing is clamped, so channels are
// expected within 0 to 1.
Rgb FromColor(const Color& c) {
    return {static_cast<int>(c.r * 255 + 0.5f), static_cast<int>(c.g * 255 + 0.5f),
            static_cast<int>(c.b * 255 + 0.5f)};
}

// The colour 5 pixels inside the object's left edge, half way up.
Rgb AtLeftEdge(const Png::Image& picture, const GameObject& object) {
    const Rect r = OffscreenGame::Pixels(object);
    return Pictures::At(picture, static_cast<int>(r.x + 5), static_cast<int>(r.y + r.height / 2));
}

TEST(AfterRidePictures, MarkersPodiumAndRideSummaryAreDrawnWhereTheLayoutSays) {
    OffscreenGame game;
    // Set ahead of Start and Boot so that whatever reads it during start-up finds it; the last
    // argument replaces a value already in the environment.
    setenv("TAVRIN_BLUETOOTH", "simulated", 1);
    if (!game.Start(640, 360))
        GTEST_SKIP() << "no OpenGL can be had here: " << game.error;
    Runtime& runtime = *game.runtime;
    ASSERT_TRUE(GameBoot::Boot(runtime));
    if (RemoteAssetManager* assets = RemoteAssetManager::Instance())
        runtime.Destroy(*assets);
    // Waits in frames of `frame` seconds; long frames where only time has to pass.
    const auto rideUntil = [&](const std::function<bool()>& condition, float seconds,
                               float frame = Frame) {
        // The condition is tested before each step, so one that already holds costs no game time.
        // The limit counts frames, not wall clock: 30 seconds at 0.25 allows 120 steps.
        for (int i = 0; i < static_cast<int>(seconds / frame); ++i) {
            if (condition())
                return true;
            runtime.Step(frame);
        }
        // One more test, because the last step may be the one that made the condition true.
        return condition();
    };
    const auto take = [&](const char* name) {
        // The capture must be requested before the step that draws the frame, and is collected
        // after it. Each picture therefore moves the game on by one Frame.
        game.backEnd->CaptureNextFrame();
        runtime.Step(Frame);
        std::optional<Png::Image> picture = game.backEnd->TakeCapture();
        if (picture) {
            if (const char* keep = std::getenv("TAVRIN_KEEP_SHOTS"))
                FileSystem::WriteFile(std::string(keep) + "/" + name + ".png",
                                      Png::Encode(*picture).Value());
        }
        return picture;
    };
    ASSERT_TRUE(
        rideUntil([&] { return runtime.Scenes().GetSceneByName("StartMenu") != nullptr; }, 300));
    Vendor& store = *Vendor::Instance();
    World& world = *World::Instance();
    // The records must be in the store before the race is looked up by its id below.
    LoadTestMapRecords(store);
    const std::vector<std::shared_ptr<Kelm::Rider>> entrants = AddCareerAndRival(store);
    auto session = world.StartRacing(store.races.Get("RidersParadise-Classic"), entrants[0],
                                     entrants, 36000, Kelm::Weather::Clear, 0, 0, 1, 0, 10);
    ASSERT_TRUE(session);
    // All three must hold in the same frame, since the next statements reach into the player's
    // controller and start the race.
    ASSERT_TRUE(rideUntil(
        [&] { return session->loaded && !world.WaitingForPlayerReady && !world.SceneLoading; },
        600));
    // The trainer here gives no power: the own rider rides at a fixed 350 W.
    session->myPlayer->riderController->masterOverrideWatts = 350;
    world.RollOut();
    // Having started is not enough: the markers checked next need the bunches to exist too.
    ASSERT_TRUE(rideUntil([&] { return session->Started() && session->Bunches(); }, 120));
    // A single step of 2 seconds (0.05 x 40), unlike the ten separate frames below.
    runtime.Step(Frame * 40);
    GameUI& ui = *GameUI::Instance();

    // The bunches on the skipper's profile: each dot in its colour where it was placed.
    ui.ShowMenuImmediate("Skipper");
    for (int i = 0; i < 10; ++i)
        runtime.Step(Frame);
    std::optional<Png::Image> skipper = take("skipper-markers");
    ASSERT_TRUE(skipper);
    auto points = runtime.Find("GameUI/Skipper/Panel/ElevationGraph/BunchMarkers")
                      ->GetComponent<UIRiderGraphPoints>();
    ASSERT_TRUE(points);
    int dots = 0;
    // Empty and hidden markers have no dot in the picture and are passed over.
    for (const auto& marker : points->points) {
        if (!marker || !marker->gameObject->ActiveInHierarchy())
            continue;
        ++dots;
        const GameObject& dot = *marker->transform->Find("Dot")->gameObject;
        const Rect r = OffscreenGame::Pixels(dot);
        const Color& colour = dot.GetComponent<Image>()->color;
        EXPECT_TRUE(Near(Pictures::At(*skipper, static_cast<int>(r.x + r.width / 2),
                                      static_cast<int>(r.y + r.height / 2)),
                         FromColor(colour)))
            << "a dot at " << r.x << ", " << r.y;
    }
    // Without this the loop would pass when no marker was showing.
    EXPECT_GE(dots, 1);
    ui.HideMenuImmediate("Skipper");

    // Everyone to the line, the podium up.
    for (const Handle<Player>& player : session->players) {
        SplineFollower* follower = player->riderController->MouseController();
        // Everyone is put short of the line and still has to ride over it. On a spline 1000 long
        // the own rider starts again at 997 and the others at 992.
        follower->SetDistance(follower->spline->GetSpline().Length() -
                              (player == session->myPlayer ? 3.0f : 8.0f));
    }
    // Waits for a result for every player, not just the own rider, before leaving the race.
    ASSERT_TRUE(rideUntil([&] { return session->results.size() == session->players.size(); }, 120));
    world.QuitToMainMenu();
    // Confirms the quit just requested; the podium is awaited next.
    ui.ConfirmChoice();
    ASSERT_TRUE(rideUntil([&] { return world.PodiumActive; }, 30, LongFrame));
    runtime.Step(Frame * 20);
    std::optional<Png::Image> podium = take("podium");
    ASSERT_TRUE(podium);
    EXPECT_GT(Pictures::ColourCount(*podium), 10u) << "not blank";
    EXPECT_TRUE(
        Near(AtLeftEdge(*podium, *runtime.Find("GameUI/Podium/QuitButton")), Rgb{0x2E, 0x7D, 0x32}))
        << "the quit button";
    // The button's object is still found by its path, so its absence is judged from the pixels
    // where it would be.
    EXPECT_FALSE(
        Near(AtLeftEdge(*podium, *runtime.Find("GameUI/Podium/ControlButtons/ButtonGCPodium")),
             Rgb{0x15, 0x65, 0xC0}))
        << "no general podium after a one-day race";
    Podium* ceremony = Podium::Instance();
    ASSERT_NE(ceremony, nullptr);
    ASSERT_EQ(ceremony->podiumPlayers.size(), 3u);
    // The master camera draws what the podium camera sees.
    const CameraManager* cameras = CameraManager::Instance();
    ASSERT_TRUE(cameras != nullptr && cameras->activeCamera == ceremony->camera);
    // The riders must be projected through the camera that drew the picture, or the points would
    // not match its pixels; the podium's own camera stands in when there is no master camera.
    const Camera* camera =
        cameras->masterCamera ? cameras->masterCamera.Get() : ceremony->camera.Get();
    ASSERT_NE(camera, nullptr);
    const Rgb sky = FromColor(RenderSettings::Active().skyColor);
    for (const Handle<Player>& rider : ceremony->podiumPlayers) {
        // z is the depth. It is checked apart from x and y because a point behind the camera can
        // still project to a position inside the picture.
        const Vector3 at = camera->WorldToScreenPoint(RiderFocus::Point(*rider));
        SCOPED_TRACE(rider->gameObject->name);
        EXPECT_GT(at.z, 0) << "in front of the camera";
        ASSERT_TRUE(at.x >= 0 && at.x < podium->width && at.y >= 0 && at.y < podium->height)
            << at.x << ", " << at.y;
        // The box holds 16 x 16 = 256 pixels around the rider's point, and more than 20 of them
        // must differ from the sky.
        EXPECT_GT(Pictures::Inside(*podium, Rect{at.x - 8, at.y - 8, 16, 16}, sky).differing, 20)
            << "the rider is drawn on his step";
    }

    // The podium's quit: the ride summary over the start screen.
    world.QuitSessionTap();
    GameUI* start = nullptr;
    ASSERT_TRUE(rideUntil(
        [&] {
            // Fetched again on every poll, as it may be null while the race unloads; when the wait
            // succeeds, start holds the UI used below.
            start = Kelm::UIService::StartUI();
            return !world.Unloading() && start != nullptr && start->IsMenuShowing("Activity");
        },
        120, LongFrame));
    runtime.Step(Frame * 20);
    // Menus that could lie over the summary are hidden before the capture.
    start->HideMenuImmediate("Notice");
    GameUI::Instance()->HideAllMenusImmediate(false);
    std::optional<Png::Image> summary = take("ride-summary");
    ASSERT_TRUE(summary);
    EXPECT_GT(Pictures::ColourCount(*summary), 10u) << "not blank";
    const std::string panel = "UIStart/Activity/Panel/";
    // The prefix ends in a slash for the child paths below; cutting it off gives the path of the
    // panel itself.
    EXPECT_TRUE(Near(AtLeftEdge(*summary, *runtime.Find(panel.substr(0, panel.size() - 1))),
                     Rgb{0x1B, 0x27, 0x33}));
    const Rgb box{0x24, 0x34, 0x47};
    for (const char* row :
         {"Metrics/MetricTime", "Metrics/MetricDistance", "Metrics/MetricElev",
          "Metrics/MetricSpeed", "Metrics/MetricHr", "Metrics/MetricCadence", "MetricsPower/Avg",
          "MetricsPower/Nrm", "MetricsPower/Avg20", "MetricsPower/Avg5", "MetricsPower/Max"}) {
        SCOPED_TRACE(row);
        const GameObject& boxObject = *runtime.Find(panel + row);
        EXPECT_TRUE(Near(AtLeftEdge(*summary, boxObject), box)) << "the figure's box";
        // Counts pixels unlike the box's colour, which shows that something is written there but
        // not that the figure is right.
        EXPECT_GT(Pictures::Inside(
                      *summary, OffscreenGame::Pixels(*runtime.Find(panel + row + "/Value")), box)
                      .differing,
                  20)
            << "its figure is written in it";
    }
    // The title is measured against the panel's colour, not that of the boxes.
    EXPECT_GT(Pictures::Inside(*summary, OffscreenGame::Pixels(*runtime.Find(panel + "Title")),
                               Rgb{0x1B, 0x27, 0x33})
                  .differing,
              50)
        << "the ride's name";
    EXPECT_TRUE(
        Near(AtLeftEdge(*summary, *runtime.Find(panel + "ButtonBack")), Rgb{0x2E, 0x7D, 0x32}));

    // The back end goes before the runtime it was started on.
    game.backEnd.reset();
    game.runtime.reset();
}

}  // namespace
