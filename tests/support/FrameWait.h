#pragma once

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
