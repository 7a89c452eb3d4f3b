#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>

#include "Pictures.h"
#include "Scripts/Core/GameBoot.h"
#include "Scripts/Core/Vendor.h"
#include "Scripts/UI/GameUI.h"
#include "Scripts/UI/Menus/UIStart.h"
#include "engine/Desktop/DesktopBackEnd.h"
#include "engine/Engine.h"
#include "engine/Services/FileSystem.h"
#include "engine/UI/UI.h"
#include "support/TempDir.h"

using namespace Engine;
using Pictures::Rgb;

namespace {

// The booted game in a real window (SDL's offscreen driver): what a player sees of the
// controls, and how often an idle window draws.
struct Controls : ::testing::Test {
    std::unique_ptr<Runtime> runtime = std::make_unique<Runtime>();
    std::unique_ptr<DesktopBackEnd> backEnd;
    TempDir data;

    void Open(bool framePacing, bool bootGame = true) {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("TAVRIN_DATA_DIR", data.Path().c_str(), 1);
        DesktopBackEnd::Options options;
        options.audio = false;
        options.window.vsync = false;
        options.framePacing = framePacing;
        std::string error;
        backEnd = DesktopBackEnd::Start(*runtime, options, error);
        if (!backEnd)
            GTEST_SKIP() << "no OpenGL can be had here: " << error;
        if (!bootGame)
            return;
        ASSERT_TRUE(GameBoot::Boot(*runtime));
        runtime->RunFrames(10);
    }
    void TearDown() override {
        backEnd.reset();
        runtime.reset();
    }

    Png::Image Frame() {
        backEnd->CaptureNextFrame();
        runtime->Step();
        auto image = backEnd->TakeCapture();
        EXPECT_TRUE(image.has_value());
        return image ? *image : Png::Image{};
    }
    static Rect Pixels(const GameObject& object) {
        const Rect r = RectTransform::CanvasRectOf(object);
        const float s = Canvas::RootOf(object)->ScaleFactor();
        return {r.x * s, r.y * s, r.width * s, r.height * s};
    }
    static bool Near(Rgb a, Rgb b, int tolerance = 6) {
        return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
               std::abs(a.b - b.b) <= tolerance;
    }
};

// The registration's power slider at three values: the fill (#3A7BD5) runs from the left
// to the handle (#F2F2F2), which stands where the value is; the bare track (#37474F) after.
TEST_F(Controls, ASliderShowsItsHandleAndFillWhereItsValueIs) {
    Open(false);
    if (!backEnd)
        return;
    GameUI& start = *UIStart::Instance()->StartUI();
    start.ShowMenuImmediate("Join");
    auto steps = runtime->Find("UIStart/Join/Panel/Steps");
    ASSERT_TRUE(steps);
    steps->GetComponent<GameUI>()->ShowMenuImmediate("Power");
    runtime->RunFrames(60);
    auto object = runtime->Find("UIStart/Join/Panel/Steps/Power/Slider");
    ASSERT_TRUE(object);
    Slider& slider = *object->GetComponent<Slider>();
    const Rgb fill{0x3A, 0x7B, 0xD5}, handle{0xF2, 0xF2, 0xF2}, track{0x37, 0x47, 0x4F};
    for (const float value : {0.3f, 0.5f, 0.8f}) {
        slider.SetValue(value);
        // Without a web service the content notice comes up; it is not what is looked at.
        GameUI::Instance()->HideAllMenusImmediate(false);
        const Png::Image image = Frame();
        if (const char* keep = std::getenv("TAVRIN_KEEP_SHOTS"))
            FileSystem::WriteFile(std::string(keep) + "/slider-" + std::to_string(value) + ".png",
                                  Png::Encode(image).Value());
        const Rect r = Pixels(*object);
        const int row = static_cast<int>(r.y + r.height * 0.5f);
        const int at = static_cast<int>(r.x + r.width * value);
        SCOPED_TRACE(value);
        EXPECT_TRUE(Near(Pictures::At(image, at, row), handle)) << "the handle at the value";
        // Past the handle's half width (8 canvas units) on either side.
        const int margin = static_cast<int>(std::ceil(12 * Canvas::RootOf(*object)->ScaleFactor()));
        int fillPixels = 0, trackPixels = 0;
        for (int x = static_cast<int>(r.x) + 2; x < static_cast<int>(r.x + r.width) - 2; ++x) {
            const Rgb p = Pictures::At(image, x, row);
            if (x < at - margin) {
                fillPixels += Near(p, fill);
            } else if (x > at + margin) {
                trackPixels += Near(p, track);
            }
        }
        const int left = at - margin - static_cast<int>(r.x) - 2;
        const int right = static_cast<int>(r.x + r.width) - 2 - (at + margin) - 1;
        EXPECT_GE(fillPixels, left * 9 / 10) << "filled up to the handle";
        EXPECT_GE(trackPixels, right * 9 / 10) << "bare track after it";
    }
}

// The settings' graphics tab: its tab button is lit among the others, and its list, longer
// than the view, shows a scroll bar at the right edge whose length is the part in view.
TEST_F(Controls, TheSettingsMarkTheirTabAndShowAScrollBar) {
    Open(false);
    if (!backEnd)
        return;
    GameUI::Instance()->ShowMenuImmediate("Settings");
    runtime->RunFrames(5);
    auto tabs = runtime->Find("GameUI/Settings/Panel/Tabs");
    ASSERT_TRUE(tabs);
    tabs->GetComponent<GameUI>()->ShowMenuImmediate("Graphics");
    runtime->RunFrames(30);
    GameUI::Instance()->HideMenuImmediate("Notice");
    const Png::Image image = Frame();
    if (const char* keep = std::getenv("TAVRIN_KEEP_SHOTS"))
        FileSystem::WriteFile(std::string(keep) + "/settings.png", Png::Encode(image).Value());
    auto middleOf = [&](const char* path) {
        auto object = runtime->Find(path);
        EXPECT_TRUE(object) << path;
        const Rect r = object ? Pixels(*object) : Rect{};
        return Pictures::At(image, static_cast<int>(r.x + 6), static_cast<int>(r.y + 6));
    };
    const Rgb graphics = middleOf("GameUI/Settings/Panel/TabButtons/Graphics");
    const Rgb sound = middleOf("GameUI/Settings/Panel/TabButtons/Sound");
    EXPECT_GT(graphics.Brightness(), sound.Brightness() + 20) << "the tab on show stands out";

    auto view = runtime->Find("GameUI/Settings/Panel/Tabs/Graphics");
    auto bar = runtime->Find("GameUI/Settings/Panel/Tabs/Graphics/ScrollBar");
    ASSERT_TRUE(view && bar);
    const ScrollRect& scroll = *view->GetComponent<ScrollRect>();
    const float shown = scroll.ViewBounds().height / scroll.ContentBounds().height;
    ASSERT_LT(shown, 0.99f) << "the list is longer than its view";
    const Rect viewRect = Pixels(*view);
    const Rect barRect = Pixels(*bar);
    EXPECT_NEAR(barRect.height, viewRect.height * shown, 2.0f);
    EXPECT_NEAR(barRect.y + barRect.height, viewRect.y + viewRect.height, 2.0f) << "at the top";
    EXPECT_TRUE(Near(Pictures::At(image, static_cast<int>(barRect.x + barRect.width / 2),
                                  static_cast<int>(barRect.y + barRect.height / 2)),
                     {0x90, 0xA4, 0xAE}))
        << "drawn";
}

// A country's flag is drawn from its picture: France's three bands, not a white box.
TEST_F(Controls, AFlagIsDrawnInItsColours) {
    Open(false);
    if (!backEnd)
        return;
    auto canvasObject = runtime->CreateObject("FlagCanvas");
    RectTransform::Ensure(*canvasObject);
    canvasObject->AddComponent<Canvas>()->sortingOrder = 100;
    auto flagObject = runtime->CreateObject("Flag", &canvasObject->transform);
    RectTransform::Ensure(*flagObject).sizeDelta = {300, 200};
    Image& flag = *flagObject->AddComponent<Image>();
    const auto& countries = Vendor::Instance()->countriesDict;
    ASSERT_TRUE(countries.contains("FR"));
    GameUI::UpdateFlag(flag, countries.at("FR"));
    ASSERT_TRUE(flag.spriteTexture) << "the flag's picture was found";
    const Png::Image image = Frame();
    if (const char* keep = std::getenv("TAVRIN_KEEP_SHOTS"))
        FileSystem::WriteFile(std::string(keep) + "/flag.png", Png::Encode(image).Value());
    const Rect r = Pixels(*flagObject);
    const int row = static_cast<int>(r.y + r.height / 2);
    const int x0 = static_cast<int>(r.x);
    const int w = static_cast<int>(r.width);
    EXPECT_TRUE(Near(Pictures::At(image, x0 + w / 6, row), {0, 56, 147}));
    EXPECT_TRUE(Near(Pictures::At(image, x0 + w / 2, row), {255, 255, 255}));
    EXPECT_TRUE(Near(Pictures::At(image, x0 + w * 5 / 6, row), {206, 17, 38}));
}

// An idle menu in a window with frame pacing draws a few frames a second, not as many as the
// machine can (several hundred for this menu under the software renderer), while the frame
// loop steps by the time that passed as the game's does.
TEST_F(Controls, AnIdleMenuDrawsFewFramesASecond) {
    Open(true, false);
    if (!backEnd)
        return;
    auto canvasObject = runtime->CreateObject("Menu");
    RectTransform::Ensure(*canvasObject);
    canvasObject->AddComponent<Canvas>();
    for (int i = 0; i < 3; ++i) {
        auto button = runtime->CreateObject("Button" + std::to_string(i), &canvasObject->transform);
        auto& rect = RectTransform::Ensure(*button);
        rect.sizeDelta = {320, 70};
        rect.anchoredPosition = {0, 100.0f - 100.0f * static_cast<float>(i)};
        button->AddComponent<Image>()->color = Color(0.2f, 0.3f, 0.3f, 1.0f);
        button->AddComponent<Button>();
    }
    using Clock = std::chrono::steady_clock;
    auto last = Clock::now();
    auto step = [&] {
        const auto now = Clock::now();
        runtime->Step(std::chrono::duration<float>(now - last).count());
        last = now;
    };
    // Past the quiet time that makes the window idle.
    const auto settled = Clock::now() + std::chrono::milliseconds(1500);
    while (Clock::now() < settled)
        step();
    const long before = backEnd->FramesDrawn();
    const auto start = Clock::now();
    while (Clock::now() - start < std::chrono::seconds(3))
        step();
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    const double perSecond = static_cast<double>(backEnd->FramesDrawn() - before) / seconds;
    std::printf("idle: %.1f frames a second\n", perSecond);
    EXPECT_LT(perSecond, 30.0);
    EXPECT_GT(backEnd->FramesDrawn() - before, 0);
}

}  // namespace
