#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "OffscreenGame.h"
#include "Pictures.h"
#include "Scripts/Core/GameBoot.h"
#include "Scripts/Core/RemoteAssetManager.h"
#include "Scripts/Core/Vendor.h"
#include "Scripts/Routes/JunctionOption.h"
#include "Scripts/Routes/SplineMaker.h"
#include "Scripts/UI/GameUI.h"
#include "Scripts/UI/Menus/UIRacingMenu.h"
#include "Scripts/UI/Menus/UIRouteEditor.h"
#include "Scripts/UI/Menus/UIStart.h"
#include "Scripts/World/World.h"
#include "engine/Desktop/DesktopBackEnd.h"
#include "engine/Engine.h"
#include "engine/Render/Camera.h"
#include "engine/Services/FileSystem.h"
#include "engine/UI/UI.h"
#include "support/FrameWait.h"
#include "support/TempDir.h"
#include "support/TestMapRecords.h"

using namespace Engine;
constexpr auto Pixels = &OffscreenGame::Pixels;
using Pictures::Near;
using Pictures::Rgb;

// The route editor on High Ridge in a real window (SDL's offscreen driver): the map seen from
// above with the route drawn over it from its green start to its red finish, the start and
// finish pins standing on the route's ends, and the side panel with the route list.
TEST(RouteEditorDraw, TheRouteIsDrawnOverTheMapBetweenItsPins) {
    OffscreenGame game;
    if (!game.Start())
        GTEST_SKIP() << "no OpenGL can be had here: " << game.error;
    std::unique_ptr<Runtime>& runtime = game.runtime;
    std::unique_ptr<DesktopBackEnd>& backEnd = game.backEnd;
    ASSERT_TRUE(GameBoot::Boot(*runtime));
    // No content service here: the content counts as delivered (the maps are in the folder).
    if (RemoteAssetManager* assets = RemoteAssetManager::Instance())
        runtime->Destroy(*assets);
    runtime->RunFrames(10);
    LoadTestMapRecords(*Vendor::Instance());
    GameUI& start = *UIStart::Instance()->StartUI();
    UIRacingMenu* racing = start.GetMenu("Racing")->GetComponent<UIRacingMenu>().Get();
    ASSERT_NE(racing, nullptr);
    racing->ShowQuickRaceTap();
    runtime->RunFrames(10);
    GameUI::Instance()->HideAllMenusImmediate(false);
    auto map = Vendor::Instance()->maps.Get("HighRidge");
    ASSERT_TRUE(map);
    UIRouteEditor* editor = start.GetMenu("RouteEditor")->GetComponent<UIRouteEditor>().Get();
    // Opened as the picker's edit button has the set-up screen open it.
    editor->ShowRouteEditor(map, map->routes.Get("HighRidge-Summit"), racing->gameObject);
    ASSERT_TRUE(RunFramesUntil(
        *runtime, [&] { return editor->routeEditorLoaded && !editor->loadingScene; }, 600));
    runtime->RunFrames(150);  // the camera eases onto the route
    GameUI::Instance()->HideAllMenusImmediate(false);
    backEnd->CaptureNextFrame();
    runtime->Step();
    const auto image = backEnd->TakeCapture();
    ASSERT_TRUE(image.has_value());
    if (const char* keep = std::getenv("TAVRIN_KEEP_SHOTS"))
        FileSystem::WriteFile(std::string(keep) + "/route-editor.png", Png::Encode(*image).Value());

    // The route line: its start colour near the start pin, its end colour near the finish.
    const Camera& camera = *runtime->Find("UICamera")->GetComponent<Camera>();
    // Lit, the line's colours darken a little; what tells them from the grass is which channel
    // leads.
    const auto lineNear = [&](const Vector3& world, bool green) {
        const Vector3 p = camera.WorldToScreenPoint(world);
        int found = 0;
        for (int dy = -20; dy <= 20; ++dy)
            for (int dx = -20; dx <= 20; ++dx) {
                const int x = static_cast<int>(p.x) + dx, y = static_cast<int>(p.y) + dy;
                if (x < 0 || y < 0 || x >= image->width || y >= image->height)
                    continue;
                const Rgb c = Pictures::At(*image, x, y);
                found +=
                    green ? (c.g > c.r + 50 && c.g > c.b + 50) : (c.r > c.g + 60 && c.r > c.b + 60);
            }
        return found;
    };
    const Vector3 first = editor->GetSplineStartPoint(), last = editor->GetSplineEndPoint();
    const Rect panel0 = Pixels(*runtime->Find("UIStart/RouteEditor/Panel"));
    EXPECT_GT(lineNear(SplineMaker::PositionAtTF(*editor->currentSpline, 0.1f), true), 10);
    EXPECT_GT(lineNear(SplineMaker::PositionAtTF(*editor->currentSpline, 0.9f), false), 10);
    // The pins stand over the route's ends.
    for (const auto& [path, end] : {std::pair{"UIStart/Widgets/MapMarkerStart", first},
                                    std::pair{"UIStart/Widgets/MapMarkerFinish", last}}) {
        auto pin = runtime->Find(path);
        ASSERT_TRUE(pin);
        const Rect r = Pixels(*pin);
        const Vector3 at = camera.WorldToScreenPoint(end);
        EXPECT_NEAR(r.x + r.width / 2, at.x, 2.0f) << path;
        EXPECT_NEAR(r.y + r.height / 2, at.y, 2.0f) << path;
    }
    const Rgb startPin{0x2E, 0x9D, 0x42};
    const Rect s = Pixels(*runtime->Find("UIStart/Widgets/MapMarkerStart"));
    EXPECT_TRUE(Near(Pictures::At(*image, static_cast<int>(s.x + 4), static_cast<int>(s.y + 4)),
                     startPin, 8));
    // The junction where the climb leaves the valley: its join mark in green on the red end
    // of the route line.
    int junctionsSeen = 0;
    for (const auto& option : World::GetJunctionOptions()) {
        const auto marks = option->EditorMarks();
        if (!marks)
            continue;
        const Vector3 at = camera.WorldToScreenPoint(marks->joinPoint);
        if (at.z <= 0 || at.x < 0 || at.y < 0 || at.x >= panel0.x || at.y >= image->height)
            continue;
        ++junctionsSeen;
        int green = 0;
        for (int dy = -6; dy <= 6; ++dy)
            for (int dx = -6; dx <= 6; ++dx) {
                const Rgb c =
                    Pictures::At(*image, static_cast<int>(at.x) + dx, static_cast<int>(at.y) + dy);
                green += c.g > c.r + 50 && c.g > c.b + 50;
            }
        EXPECT_GT(green, 10) << option->gameObject->name;
    }
    EXPECT_GT(junctionsSeen, 0);
    // The side panel, and the route list's rows drawn on it.
    const Rect panel = Pixels(*runtime->Find("UIStart/RouteEditor/Panel"));
    const auto inside = Pictures::Inside(*image, panel, Rgb{0x1B, 0x1F, 0x24});
    EXPECT_GT(inside.differing, 2000) << "the list and the buttons";
    EXPECT_TRUE(Near(Pictures::At(*image, static_cast<int>(panel.x + 4),
                                  static_cast<int>(panel.y + panel.height / 2)),
                     Rgb{0x1B, 0x1F, 0x24}, 4));
    backEnd.reset();
    runtime.reset();
}
