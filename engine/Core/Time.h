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
    // Whether the frame being run will be drawn: every frame of Step, the last of an Advance.
    // What only shows (poses, wheels, cameras, tags) is worked out on drawn frames.
    bool drawnFrame = true;
    // The scaled time since the last drawn frame, this frame's included: the span a drawn
    // frame's presentation covers (the frame's own time when every frame is drawn).
    float drawnDeltaTime = 0.0f;
    // The scaled time of the frames run since the last drawn one.
    double undrawnTime = 0.0;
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
    static bool IsDrawnFrame();
    static float DrawnDeltaTime();
};

}  // namespace Engine
