/*
 * Steps the runtime through the start of the game by exact frame counts. Booting brings up the
 * base scene, whose start script drops the canvas, requests the menu scene and then removes
 * itself, and the asset manager begins its pass half a second later. A wait added to that routine
 * would shift these counts. The remaining tests run the boot hooks directly and check that a
 * second Vendor gives way to the first.
 */
#include <gtest/gtest.h>

#include <clocale>

#include "Scripts/Core/CultureBootstrap.h"
#include "Scripts/Core/GameBoot.h"
#include "Scripts/Core/MainThreadDispatcher.h"
#include "Scripts/Core/RemoteAssetManager.h"
#include "Scripts/Core/StartGame.h"
#include "Scripts/Core/Vendor.h"
#include "Scripts/UI/GameUI.h"

using namespace Engine;

TEST(Boot, BaseSceneLoadsTheMenuSceneAndRemovesTheBootScript) {
    Runtime runtime;
    LogCapture log;
    ASSERT_TRUE(GameBoot::Boot(runtime));
    ASSERT_TRUE(runtime.FindObjectOfType<StartGame>());
    EXPECT_TRUE(runtime.Find("DefaultCanvas"));
    runtime.Step();  // Start: the canvas goes, the menu scene is requested
    runtime.Step();  // the menu scene arrives
    EXPECT_FALSE(runtime.Find("DefaultCanvas"));
    EXPECT_TRUE(runtime.Find("UIStart"));
    ASSERT_NE(runtime.Scenes().ActiveScene(), nullptr);
    EXPECT_EQ(runtime.Scenes().ActiveScene()->name, "StartMenu");
    // The base scene stays loaded beside the menu scene, which only becomes the active one.
    EXPECT_NE(runtime.Scenes().GetSceneByName("Game"), nullptr);
    runtime.Step();
    EXPECT_FALSE(runtime.FindObjectOfType<StartGame>());
    // Its object stays.
    EXPECT_TRUE(runtime.Find("Game"));
    // The store knows the global menu container of the base scene.
    ASSERT_NE(GameUI::Instance(), nullptr);
    EXPECT_EQ(GameUI::Instance()->gameObject->name, "GameUI");
    ASSERT_NE(RemoteAssetManager::Instance(), nullptr);
    EXPECT_EQ(log.Count(LogLevel::Info, "Loading remote asset bundle list..."), 0);
    runtime.RunFrames(30);  // half a second later
    EXPECT_EQ(log.Count(LogLevel::Info, "Loading remote asset bundle list..."), 1);
}

TEST(Boot, AMenuSceneThatLoadsAtOnceNeedsNoWait) {
    Runtime runtime;
    runtime.Scenes().loadLatencyFrames = 0;
    ASSERT_TRUE(GameBoot::Boot(runtime));
    runtime.Step();  // Start runs the whole routine in one step
    EXPECT_FALSE(runtime.Find("DefaultCanvas"));
    EXPECT_FALSE(runtime.FindObjectOfType<StartGame>());
    EXPECT_EQ(runtime.Scenes().ActiveScene()->name, "StartMenu");
    // Made after the start step and still in time, because the pass waits half a second before its
    // first message.
    LogCapture log;
    runtime.RunFrames(30);
    EXPECT_EQ(log.Count(LogLevel::Info, "Loading remote asset bundle list..."), 1);
}

TEST(Boot, HooksPinTheCultureAndRecordTheMainThread) {
    Runtime runtime;
    LogCapture log;
    BootHooks::Instance().RunAll();
    EXPECT_TRUE(log.Contains("Culture pinned: "));
    EXPECT_EQ(CultureBootstrap::CurrentCultureName(), "");
    EXPECT_EQ(Vendor::s_MainThreadId, CurrentThreadNumericId());
    EXPECT_TRUE(MainThreadDispatcher::IsMainThread());
    // Number formatting in the C library has to use a point whatever the machine's locale is.
    EXPECT_STREQ(std::localeconv()->decimal_point, ".");
}

TEST(Boot, ASecondSingletonDestroysItsOwnObject) {
    Runtime runtime;
    Handle<GameObject> first = runtime.CreateObject("First");
    first->AddComponent<Vendor>();
    Handle<GameObject> second = runtime.CreateObject("Second");
    second->AddComponent<Vendor>();
    runtime.Step();
    EXPECT_TRUE(first.Alive());
    EXPECT_FALSE(second.Alive());
    // Removing the second object must not clear or replace the instance that the first one set.
    EXPECT_EQ(Vendor::Instance(), first->GetComponent<Vendor>().Get());
}
