// The in-race screens in a real window (SDL's offscreen driver with Mesa's software renderer):
// a race with the heads-up screen, then with the team commands open. Each picture shows
// something, and the buttons are drawn where the layout puts them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "OffscreenGame.h"
#include "OffscreenRace.h"
#include "Pictures.h"
#include "Scripts/Content/PlayerData.h"
#include "Scripts/Content/Race.h"
#include "Scripts/Content/Rider.h"
#include "Scripts/Content/Team.h"
#include "Scripts/Core/GameBoot.h"
#include "Scripts/Core/RemoteAssetManager.h"
#include "Scripts/Core/Vendor.h"
#include "Scripts/UI/GameUI.h"
#include "Scripts/World/Player.h"
#include "Scripts/World/Session.h"
#include "Scripts/World/World.h"
#include "engine/Desktop/DesktopBackEnd.h"
#include "engine/Engine.h"
#include "engine/Render/Camera.h"
#include "engine/Render/Renderer.h"
#include "support/TestMapRecords.h"
#include "support/UITestHarness.h"

using namespace Engine;
using Pictures::Rgb;

namespace {

constexpr float Frame = OffscreenRace::Frame;

// The colour of the picture at a point given from the layout, `dx` pixels to the right.
Rgb ColourAt(const Png::Image& picture, const UITestHarness& ui, const std::string& path,
             float dx) {
    const Vector2 at = ui.ScreenCentreOf(path);
    return Pictures::At(picture, static_cast<int>(at.x + dx), static_cast<int>(at.y));
}

TEST(InRacePictures, TheHeadsUpScreenAndTheCommandsMenuAreDrawnWhereTheLayoutSays) {
    OffscreenRace race;
    if (!race.Open(640, 360))
        GTEST_SKIP() << "no OpenGL can be had here: " << race.error;
    ASSERT_TRUE(race.Load(2, 2)) << race.error;
    Runtime* runtime = race.runtime.get();
    DesktopBackEnd* backEnd = race.backEnd.get();
    World& world = *World::Instance();
    const std::shared_ptr<Kelm::SessionRacing> session = race.session;
    world.RollOut();
    ASSERT_TRUE(race.RideUntil([&] { return session->AllRidersRolledOut(); }, 120));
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
    // The drawer's tab shows its white arrow on the dark tab.
    {
        const Rect tab =
            OffscreenGame::Pixels(ui.Find("GameUI/Ingame/Commands/SlidingPanel/SlidingTab"));
        EXPECT_GT(Pictures::Inside(*hud, tab, Rgb{0x10, 0x16, 0x1C}).brightest, 200)
            << "no arrow on the drawer's tab";
    }

    // The bunch is there: inside the riders' projected bounds the picture differs from the
    // same frame drawn without the riders and their bikes.
    {
        Camera* camera = Camera::Main();
        ASSERT_NE(camera, nullptr);
        std::vector<Handle<Renderer>> bodies;
        for (auto& player : runtime->FindObjectsOfType<Player>()) {
            for (auto& renderer : player->gameObject->GetComponentsInChildren<Renderer>(false)) {
                if (renderer->Enabled() && renderer->DrawnMesh())
                    bodies.push_back(renderer);
            }
        }
        ASSERT_FALSE(bodies.empty());
        const Rect view = Pictures::ScreenBounds(*camera, bodies, *hud);
        const float left = view.x, bottom = view.y, right = view.x + view.width,
                    top = view.y + view.height;
        ASSERT_GT(right - left, 4.0f) << "no rider in view";
        ASSERT_GT(top - bottom, 4.0f) << "no rider in view";
        for (auto& renderer : bodies)
            renderer->SetEnabled(false);
        std::optional<Png::Image> empty = take();
        for (auto& renderer : bodies)
            renderer->SetEnabled(true);
        ASSERT_TRUE(empty);
        std::optional<Png::Image> again = take();
        ASSERT_TRUE(again);
        int inside = 0, differing = 0;
        for (int y = static_cast<int>(bottom); y < static_cast<int>(top); ++y) {
            for (int x = static_cast<int>(left); x < static_cast<int>(right); ++x) {
                ++inside;
                differing += Pictures::At(*again, x, y) == Pictures::At(*empty, x, y) ? 0 : 1;
            }
        }
        EXPECT_GT(differing, inside / 20) << "the riders' silhouettes are missing";
        // For a look by eye: TAVRIN_PICTURES_OUT=folder keeps the picture there.
        if (const char* folder = std::getenv("TAVRIN_PICTURES_OUT")) {
            if (auto png = Png::Encode(*again); png.Ok())
                std::ofstream(std::string(folder) + "/bunch.png", std::ios::binary)
                    .write(reinterpret_cast<const char*>(png.Value().data()),
                           static_cast<std::streamsize>(png.Value().size()));
        }
    }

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
}

}  // namespace
