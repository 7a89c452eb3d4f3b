#pragma once

#include <algorithm>
#include <chrono>
#include <functional>
#include <thread>

#include "engine/Core/Runtime.h"

// Steps frames until the condition holds, sleeping a little between frames so work on pool
// threads can finish; false if it did not hold within the wait. Headless frames take no
// time, so a plain frame budget would race the pool.
inline bool RunFramesUntil(Engine::Runtime& runtime, const std::function<bool()>& condition,
                           int maxWaitMs = 10000) {
    for (int waited = 0; waited < maxWaitMs; ++waited) {
        if (condition())
            return true;
        runtime.Step();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return condition();
}

// Steps frames on the wall clock (each frame as long as the time since the last, at most
// 0.1 s) until the condition holds; false after maxMs. For waits on real network peers,
// whose time-outs count in seconds of game time.
// `frame` is given the wall-clock seconds since the last.
inline bool OnWallClockUntil(const std::function<bool()>& condition, int maxMs,
                             const std::function<void(float)>& frame) {
    auto last = std::chrono::steady_clock::now();
    const auto deadline = last + std::chrono::milliseconds(maxMs);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        const auto now = std::chrono::steady_clock::now();
        frame(std::chrono::duration<float>(now - last).count());
        last = now;
    }
    return true;
}

inline bool RunFramesOnWallClock(Engine::Runtime& runtime, const std::function<bool()>& condition,
                                 int maxMs = 20000) {
    return OnWallClockUntil(condition, maxMs,
                            [&](float seconds) { runtime.Step(std::min(0.1f, seconds)); });
}

// Frames as a window's loop runs them until the condition holds; false after maxMs. The wall
// clock's time is owed to the game and paid in frames of the fixed frame time, several per
// drawn frame when it is fast-forwarded: a slow machine rides slower, never in longer steps.
inline bool AdvanceOnWallClock(Engine::Runtime& runtime, const std::function<bool()>& condition,
                               int maxMs) {
    return OnWallClockUntil(condition, maxMs,
                            [&](float seconds) { runtime.Advance(seconds, condition); });
}

// Steps frames that take no game time until the condition holds; false after maxMs of wall
// time. For waits on a reply of a real peer: the game's own time-outs count on the game clock,
// which stands still here, so a slow peer (a loaded machine, a sanitizer build) cannot run
// them out, and the wall-clock deadline only catches a peer that never answers.
inline bool RunFramesUntilReply(Engine::Runtime& runtime, const std::function<bool()>& condition,
                                int maxMs = 120000) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(maxMs);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        runtime.Step(0.0f);
    }
    return true;
}
