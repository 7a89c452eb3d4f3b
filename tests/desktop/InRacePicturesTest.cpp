// The in-race screens in a real window (SDL's offscreen driver with Mesa's software renderer):
// a race with the heads-up screen, then with the team commands open. Each picture shows
// something, and the buttons are drawn where the layout puts them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "PictureField.h"
#include "Pictures.h"
#include "Scripts/Content/PlayerData.h"
#include "Scripts/Content/Race.h"
#include "Scripts/Content/Rider.h"
#include "Scripts/Content/Team.h"
#include "Scripts/Core/GameBoot.h"
#include "Scripts/Core/RemoteAssetManager.h"
#include "Scripts/Core/Vendor.h"
#include "Scripts/UI/GameUI.h"
#include "Scripts/World/Session.h"
#include "Scripts/World/World.h"
#include "engine/Desktop/DesktopBackEnd.h"
#include "engine/Engine.h"
#include "support/TestMapRecords.h"
#include "support/UITestHarness.h"

using namespace Engine;
using Pictures::Rgb;

namespace {

constexpr float Frame = 0.05f;

// The colour of the picture at a point given from the layout, `dx` pixels to the right.
Rgb ColourAt(const Png::Image& picture, const UITestHarness& ui, const std::string& path,
             float dx) {
    const Vector2 at = ui.ScreenCentreOf(path);
    return Pictures::At(picture, static_cast<int>(at.x + dx), static_cast<int>(at.y));
}

TEST(InRacePictures, TheHeadsUpScreenAndTheCommandsMenuAreDrawnWhereTheLayoutSays) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("TAVRIN_BLUETOOTH", "simulated", 1);
    auto runtime = std::make_unique<Runtime>();
    DesktopBackEnd::Options options;
    options.audio = false;
    options.window.vsync = false;
    options.window.width = 640;
    options.window.height = 360;
    std::string error;
    auto backEnd = DesktopBackEnd::Start(*runtime, options, error);
    if (!backEnd)
        GTEST_SKIP() << "no OpenGL can be had here: " << error;
    ASSERT_TRUE(GameBoot::Boot(*runtime));
    if (RemoteAssetManager* assets = RemoteAssetManager::Instance())
        runtime->Destroy(*assets);
    const auto rideUntil = [&](const std::function<bool()>& condition, float seconds) {
        for (int i = 0; i < static_cast<int>(seconds / Frame); ++i) {
            if (condition())
                return true;
            runtime->Step(Frame);
        }
        return condition();
    };
    ASSERT_TRUE(
        rideUntil([&] { return runtime->Scenes().GetSceneByName("StartMenu") != nullptr; }, 300));
    Vendor& store = *Vendor::Instance();
    World& world = *World::Instance();
    const std::vector<std::shared_ptr<Kelm::Rider>> entrants = PictureField(store);
    auto session = world.StartRacing(store.races.Get("HighRidge-Classic"), nullptr, entrants, 36000,
                                     Kelm::Weather::Clear, 0, 0, 1, 0, 10);
    ASSERT_TRUE(session);
    ASSERT_TRUE(rideUntil([&] { return session->loaded && !world.SceneLoading; }, 600));
    world.RollOut();
    ASSERT_TRUE(rideUntil([&] { return session->AllRidersRolledOut(); }, 120));
    runtime->Step(Frame * 20);
    UITestHarness ui(*runtime);

    const auto take = [&] {
        backEnd->CaptureNextFrame();
        runtime->Step(Frame);
        return backEnd->TakeCapture();
    };
    const std::string drawer = "GameUI/Ingame/Commands/SlidingPanel/Career/";

    std::optional<Png::Image> hud = take();
    ASSERT_TRUE(hud);
    EXPECT_GT(Pictures::ColourCount(*hud), 10u) << "not blank";
    // The pause and forward buttons' own colours beside their icons.
    EXPECT_EQ(ColourAt(*hud, ui, drawer + "ButtonPauseResume", 14), (Rgb{0x2E, 0x7D, 0x32}));
    EXPECT_EQ(ColourAt(*hud, ui, drawer + "ButtonForward", 14), (Rgb{0x15, 0x65, 0xC0}));

    ASSERT_TRUE(ui.Click(drawer + "ButtonCommands"));
    runtime->Step(Frame * 10);
    ASSERT_TRUE(GameUI::Instance()->IsMenuShowing("Commands"));
    std::optional<Png::Image> commands = take();
    ASSERT_TRUE(commands);
    EXPECT_GT(Pictures::ColourCount(*commands), 10u) << "not blank";
    EXPECT_EQ(ColourAt(*commands, ui, "GameUI/Commands/Panel/ButtonClose", 40),
              (Rgb{0x2E, 0x7D, 0x32}));
    int differing = 0;
    for (std::size_t i = 0; i + 3 < hud->rgba.size(); i += 4)
        differing += hud->rgba[i] != commands->rgba[i] ? 1 : 0;
    EXPECT_GT(differing, hud->width * hud->height / 4) << "the menu covers the race";

    world.Unpause();
    world.QuitGame();
    rideUntil([&] { return !world.Unloading(); }, 60);
    backEnd.reset();
    runtime.reset();
}

}  // namespace
