#include <gtest/gtest.h>

#include "Scripts/Core/GameBoot.h"
#include "Scripts/Core/RemoteAssetManager.h"
#include "Scripts/UI/GameUI.h"
#include "Scripts/UI/SceneTester.h"
#include "Scripts/UI/UIService.h"
#include "Scripts/World/World.h"
#include "engine/Engine.h"
#include "engine/Input/InputSystem.h"
#include "engine/UI/ImmediateGui.h"
#include "engine/UI/UI.h"
#include "support/UITestHarness.h"

using namespace Engine;

// The booted game after a ride has taken the start scene away: the tester's button brings it
// back, and the way back ends on the career dashboard with its notice.
TEST(SceneTester, ItsButtonReloadsTheStartSceneAndLandsOnTheDashboard) {
    Runtime runtime;
    runtime.Scenes().loadLatencyFrames = 0;
    ASSERT_TRUE(GameBoot::Boot(runtime));
    if (RemoteAssetManager* assets = RemoteAssetManager::Instance())
        runtime.Destroy(*assets);
    runtime.RunFrames(3);
    auto unload = runtime.Scenes().UnloadSceneAsync("StartMenu");
    ASSERT_TRUE(runtime.RunUntil([&] { return unload->isDone; }, 600));
    runtime.RunFrames(2);
    ASSERT_EQ(Kelm::UIService::StartUI(), nullptr);

    auto tester = runtime.CreateObject("SceneTester");
    tester->AddComponent<SceneTester>();
    runtime.Step();
    ASSERT_EQ(runtime.Gui().Controls().size(), 1u);
    EXPECT_EQ(runtime.Gui().Controls()[0].label, "Go to Start Menu");

    // A click inside (10, 10, 150, 40), measured from the top of the 1080-pixel screen.
    const Vector2 at{50.0f, 1080.0f - 30.0f};
    runtime.Input().Queue({.kind = InputEvent::Kind::PointerDown, .position = at});
    runtime.Step();
    runtime.Input().Queue({.kind = InputEvent::Kind::PointerUp, .position = at});
    runtime.Step();
    ASSERT_TRUE(runtime.RunUntil([] { return GameUI::Instance()->IsMenuShowing("Notice"); }, 1200));
    GameUI* start = Kelm::UIService::StartUI();
    ASSERT_NE(start, nullptr);
    EXPECT_EQ(start->GetCurrentPrimaryMenu(), "Dashboard");
    UITestHarness harness(runtime);
    EXPECT_EQ(harness.TextOf("GameUI/Notice/Panel/Message"), SceneTester::ReturnedNotice);
}
