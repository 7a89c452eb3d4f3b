#pragma once

#include <cstdint>

namespace Engine {

// The clocks of the frame loop. Scaled values follow timeScale; unscaled ones do not.
// Headless runs advance by a fixed frame time, so every run is exact.
struct TimeState {
    float deltaTime = 0.0f;
    float unscaledDeltaTime = 0.0f;
    double time = 0.0;
    double unscaledTime = 0.0;
    float timeScale = 1.0f;
    float fixedDeltaTime = 0.02f;
    double fixedTime = 0.0;
    // A long frame advances the scaled clock by at most this much.
    float maximumDeltaTime = 1.0f / 3.0f;
    // At most this many physics steps run in one frame; the rest of the time is dropped.
    int maximumFixedStepsPerFrame = 8;
    std::int64_t frameCount = 0;
    bool inFixedStep = false;
};

// Reads of the current runtime's clocks, for game code.
struct Time {
    static float DeltaTime();
    static float UnscaledDeltaTime();
    static float FixedDeltaTime();
    static double TimeSinceStart();
    static double UnscaledTime();
    static float TimeScale();
    static void SetTimeScale(float scale);
    static std::int64_t FrameCount();
};

}  // namespace Engine
