// The "Disconnected" menu of a lost game server in a real window (SDL's offscreen driver):
// its panel, title, message and OK button drawn where the layout puts them, and OK closing
// it. TAVRIN_KEEP_SHOTS=DIR keeps the picture.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "OffscreenGame.h"
#include "Pictures.h"
#include "Scripts/UI/GameUI.h"
#include "engine/Desktop/DesktopBackEnd.h"
#include "engine/Engine.h"
#include "engine/Services/FileSystem.h"
#include "engine/UI/UI.h"
#include "support/UITestHarness.h"

using namespace Engine;

// Shows one menu, takes one picture, compares colours at places worked out from the live layout,
// then presses OK and checks the menu's state rather than a second picture.
TEST(DisconnectedMenuDraw, ThePanelItsTextsAndItsButtonAreDrawnAndOkClosesIt) {
    OffscreenGame game;
    if (!game.Start())
        GTEST_SKIP() << "no OpenGL can be had here: " << game.error;
    ASSERT_TRUE(game.BootOffline(7003));
    auto container = game.runtime->Find("GameUI");
    ASSERT_TRUE(container);
    GameUI& ui = *container->GetComponent<GameUI>();
    // Other menus are cleared first, so that nothing else lies over the panel when its pixels are
    // read.
    ui.HideAllMenusImmediate(false);
    ui.ShowMenuImmediate("Disconnected");
    game.runtime->RunFrames(10);
    // The capture is asked for before the step that draws the frame and collected after it; the
    // other order would have no picture to take.
    game.backEnd->CaptureNextFrame();
    game.runtime->Step();
    auto taken = game.backEnd->TakeCapture();
    ASSERT_TRUE(taken.has_value());
    const Png::Image& image = *taken;
    if (const char* keep = std::getenv("TAVRIN_KEEP_SHOTS"))
        FileSystem::WriteFile(std::string(keep) + "/disconnected.png", Png::Encode(image).Value());

    const std::string root = "GameUI/Disconnected/Panel";
    // Samples 5 pixels in from the left edge at mid height, clear of a centred label, so it reads
    // the object's own ground colour. A missing object fails the expectation, and an empty
    // rectangle is used instead of following a null handle.
    const auto edgeOf = [&](const std::string& path) {
        auto object = game.runtime->Find(path);
        EXPECT_TRUE(object) << path;
        const Rect r = object ? OffscreenGame::Pixels(*object) : Rect{};
        return Pictures::At(image, static_cast<int>(r.x + 5), static_cast<int>(r.y + r.height / 2));
    };
    // Counts the pixels in the object's rectangle that differ from the ground it lies on. A
    // missing object gives 0, which also fails the thresholds below.
    const auto inkIn = [&](const std::string& path, Pictures::Rgb background) {
        auto object = game.runtime->Find(path);
        EXPECT_TRUE(object) << path;
        return object
                   ? Pictures::Inside(image, OffscreenGame::Pixels(*object), background).differing
                   : 0;
    };
    const Pictures::Rgb panel{0x20, 0x24, 0x28}, ok{0x2E, 0x7D, 0x32};
    EXPECT_TRUE(Pictures::Near(edgeOf(root), panel));
    EXPECT_TRUE(Pictures::Near(edgeOf(root + "/OK"), ok));
    EXPECT_GT(inkIn(root + "/Title", panel), 200) << "the title";
    EXPECT_GT(inkIn(root + "/Message", panel), 200) << "the message";
    // The label is measured against the button's green, not the panel, and its two letters leave
    // far fewer pixels than a title, hence 20 instead of 200.
    EXPECT_GT(inkIn(root + "/OK/Label", ok), 20) << "OK";

    Engine::UITestHarness harness(*game.runtime);
    ASSERT_TRUE(harness.Tap(root + "/OK"));
    // The tap is given 30 frames to take effect before the menu is expected to be gone.
    game.runtime->RunFrames(30);
    EXPECT_FALSE(harness.IsShown("GameUI/Disconnected"));
}
