#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

#include "Scripts/Core/GameBoot.h"
#include "Scripts/Core/RemoteAssetManager.h"
#include "engine/Engine.h"
#include "support/FrameWait.h"

// Boots the game headless on the simulated Bluetooth link until the start menu is there.
// No web service here: the content pass would only show its own notices, so it goes.
inline ::testing::AssertionResult BootToStartMenu(Engine::Runtime& runtime) {
    setenv("TAVRIN_BLUETOOTH", "simulated", 1);
    if (!GameBoot::Boot(runtime))
        return ::testing::AssertionFailure() << "the game did not boot";
    if (RemoteAssetManager* assets = RemoteAssetManager::Instance())
        runtime.Destroy(*assets);
    if (!RunFramesUntil(runtime,
                        [&] { return runtime.Scenes().GetSceneByName("StartMenu") != nullptr; }))
        return ::testing::AssertionFailure() << "the start menu did not load";
    return ::testing::AssertionSuccess();
}

// Frames of `frame` seconds of game time until the condition holds; false after `seconds`.
inline bool RideUntil(Engine::Runtime& runtime, const std::function<bool()>& condition,
                      float seconds, float frame = 0.05f) {
    for (int i = 0; i < static_cast<int>(seconds / frame); ++i) {
        if (condition())
            return true;
        runtime.Step(frame);
    }
    return condition();
}
