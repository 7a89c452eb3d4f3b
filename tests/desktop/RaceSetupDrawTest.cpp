#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "OffscreenGame.h"
#include "Pictures.h"
#include "Scripts/Core/GameBoot.h"
#include "Scripts/Core/Vendor.h"
#include "Scripts/UI/GameUI.h"
#include "Scripts/UI/Menus/UIRacingMenu.h"
#include "Scripts/UI/Menus/UIStart.h"
#include "engine/Desktop/DesktopBackEnd.h"
#include "engine/Engine.h"
#include "engine/Services/FileSystem.h"
#include "engine/UI/UI.h"
#include "support/TempDir.h"
#include "support/TestMapRecords.h"

using namespace Engine;
constexpr auto Pixels = &OffscreenGame::Pixels;
using Pictures::Near;
using Pictures::Rgb;

// The race set-up screen of a quick race in a real window (SDL's offscreen driver): its panel
// and its buttons drawn where the layout puts them, each in its own colour.
TEST(RaceSetupDraw, TheSetUpScreenDrawsItsButtonsWhereTheLayoutPutsThem) {
    OffscreenGame game;
    if (!game.Start())
        GTEST_SKIP() << "no OpenGL can be had here: " << game.error;
    std::unique_ptr<Runtime>& runtime = game.runtime;
    std::unique_ptr<DesktopBackEnd>& backEnd = game.backEnd;
    ASSERT_TRUE(GameBoot::Boot(*runtime));
    runtime->RunFrames(10);
    // The shipped maps, as a new account receives them.
    LoadTestMapRecords(*Vendor::Instance());
    GameUI& start = *UIStart::Instance()->StartUI();
    UIRacingMenu* racing = start.GetMenu("Racing")->GetComponent<UIRacingMenu>().Get();
    ASSERT_NE(racing, nullptr);
    racing->ShowQuickRaceTap();
    runtime->RunFrames(60);
    // Without a web service the content notice comes up; it is not what is looked at.
    GameUI::Instance()->HideAllMenusImmediate(false);
    backEnd->CaptureNextFrame();
    runtime->Step();
    const auto image = backEnd->TakeCapture();
    ASSERT_TRUE(image.has_value());
    if (const char* keep = std::getenv("TAVRIN_KEEP_SHOTS"))
        FileSystem::WriteFile(std::string(keep) + "/race-setup.png", Png::Encode(*image).Value());

    // A few pixels inside the left edge of each control, clear of its centred label.
    const auto edgeOf = [&](const std::string& path) {
        auto object = runtime->Find("UIStart/Racing/" + path);
        EXPECT_TRUE(object) << path;
        const Rect r = object ? Pixels(*object) : Rect{};
        return Pictures::At(*image, static_cast<int>(r.x + 5),
                            static_cast<int>(r.y + r.height / 2));
    };
    const Rgb panel{0x1B, 0x1F, 0x24}, button{0x2A, 0x2F, 0x35}, go{0x2E, 0x7D, 0x32};
    EXPECT_TRUE(Near(edgeOf("Panel/ButtonStart"), go)) << "the start button";
    EXPECT_TRUE(Near(edgeOf("Panel/ButtonBack"), button)) << "the back button";
    for (const char* format : {"Button_Road", "Button_ITT", "Button_TTT"})
        EXPECT_TRUE(Near(edgeOf(std::string("Panel/Tabs/Format/") + format), button)) << format;
    for (const char* tab : {"TabFormat", "TabMap", "TabEntrants"})
        EXPECT_FALSE(Near(edgeOf(std::string("Panel/TabButtons/") + tab), panel)) << tab;
    // The panel itself between the back and start buttons, and the title drawn above.
    auto back = runtime->Find("UIStart/Racing/Panel/ButtonBack");
    ASSERT_TRUE(back);
    const Rect b = Pixels(*back);
    EXPECT_TRUE(Near(Pictures::At(*image, static_cast<int>(b.x + b.width + 10),
                                  static_cast<int>(b.y + b.height / 2)),
                     panel));
    auto title = runtime->Find("UIStart/Racing/Panel/Title");
    ASSERT_TRUE(title);
    const auto letters = Pictures::Inside(*image, Pixels(*title), panel);
    EXPECT_GT(letters.differing, 200) << "the title \"Quick Race\" is drawn";
    backEnd.reset();
    runtime.reset();
}
