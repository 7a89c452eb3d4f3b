#pragma once

#include <cstdint>

namespace Engine {

// The clocks of the frame loop. Scaled values follow timeScale; unscaled ones do not.
// The loop (Runtime::Advance) moves the scaled clock by a fixed frame time per frame, so
// every run is exact whatever the time scale and the display's rate.
struct TimeState {
    float deltaTime = 0.0f;
    float unscaledDeltaTime = 0.0f;
    double time = 0.0;
    double unscaledTime = 0.0;
    float timeScale = 1.0f;
    float fixedDeltaTime = 0.02f;
    double fixedTime = 0.0;
    // A long frame advances the scaled clock by at most this much (times the time scale).
    float maximumDeltaTime = 1.0f / 3.0f;
    // A drawn frame runs at most this many frames of Advance; the time owed beyond them is
    // dropped, so a machine that cannot keep up rides slower instead of falling behind.
    // Enough for 20x real time at 30 drawn frames a second.
    int maximumFramesPerAdvance = 40;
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
