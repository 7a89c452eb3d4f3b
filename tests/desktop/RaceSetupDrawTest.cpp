#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "OffscreenGame.h"
#include "Pictures.h"
#include "Scripts/Core/GameBoot.h"
#include "Scripts/Core/Vendor.h"
#include "Scripts/UI/ElevationProfileGraph.h"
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

    // The Map tab: the route's elevation profile is drawn inside the graph's rectangle, a
    // band under a line that rises and falls with the route, not the white block it once
    // was (a base band taller than the graph, drawn from the rectangle's middle up).
    auto tabMap = runtime->Find("UIStart/Racing/Panel/TabButtons/TabMap");
    ASSERT_TRUE(tabMap);
    ASSERT_TRUE(tabMap->GetComponent<Button>()->Press());
    runtime->RunFrames(10);
    auto graph = runtime->Find("UIStart/Racing/Panel/Tabs/Map/ElevationGraph");
    ASSERT_TRUE(graph);
    const auto take = [&](const char* name) {
        backEnd->CaptureNextFrame();
        runtime->Step();
        auto picture = backEnd->TakeCapture();
        if (const char* keep = std::getenv("TAVRIN_KEEP_SHOTS"); keep && picture)
            FileSystem::WriteFile(std::string(keep) + "/" + name + ".png",
                                  Png::Encode(*picture).Value());
        return picture;
    };
    const auto withGraph = take("race-setup-map");
    graph->GetComponent<ElevationProfileGraph>()->SetEnabled(false);
    const auto withoutGraph = take("race-setup-map-without-graph");
    graph->GetComponent<ElevationProfileGraph>()->SetEnabled(true);
    ASSERT_TRUE(withGraph && withoutGraph);
    const Rect g = Pixels(*graph);
    // Per column of the graph: the height of its highest drawn pixel.
    std::vector<int> tops;
    int outside = 0, white = 0;
    for (int x = 0; x < withGraph->width; ++x) {
        int top = -1;
        for (int y = 0; y < withGraph->height; ++y) {
            const Rgb a = Pictures::At(*withGraph, x, y);
            if (a == Pictures::At(*withoutGraph, x, y))
                continue;
            const bool inside =
                x >= g.x - 1 && x <= g.x + g.width + 1 && y >= g.y - 1 && y <= g.y + g.height + 1;
            outside += inside ? 0 : 1;
            white += a.r > 240 && a.g > 240 && a.b > 240 ? 1 : 0;
            top = std::max(top, y);
        }
        if (x > g.x + 2 && x < g.x + g.width - 8)
            tops.push_back(top);
    }
    EXPECT_EQ(outside, 0) << "drawn outside the graph";
    EXPECT_EQ(white, 0) << "drawn white";
    ASSERT_FALSE(tops.empty());
    const auto [low, high] = std::minmax_element(tops.begin(), tops.end());
    EXPECT_GE(*low, static_cast<int>(g.y)) << "every column is drawn";
    EXPECT_GT(*high - *low, 3) << "the line rises and falls";
    EXPECT_LT(*high, static_cast<int>(g.y + g.height) + 1) << "and stays in the graph";
    backEnd.reset();
    runtime.reset();
}
