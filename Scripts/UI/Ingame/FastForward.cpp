#include "Scripts/UI/Ingame/FastForward.h"

#include <algorithm>

void FastForward::Tap(double now) {
    if (stopForwardTime > 0)
        return;
    stopForwardTime = now + TapSeconds;
    startedForwarding = now;
}

void FastForward::Press(double now) {
    Tap(now);
    fastForwarding = true;
    startedForwarding = now;
}

void FastForward::Release() {
    fastForwarding = false;
    startedForwarding = 0;
}

std::optional<float> FastForward::Step(double now, float engineScale, bool paused) {
    if (paused)
        return std::nullopt;
    if (now < stopForwardTime || fastForwarding) {
        const double held = startedForwarding > 0 ? now - startedForwarding : 1.0;
        timeScale = std::clamp(static_cast<float>(held / HoldDownTime) * MaxForward, MinForward,
                               MaxForward);
        return timeScale;
    }
    // Only a scale this fast-forward set goes back to real time; one that a tool or another
    // screen set is theirs.
    if (timeScale > 1.0f) {
        timeScale = 1.0f;
        stopForwardTime = 0;
        if (engineScale > 1.0f)
            return 1.0f;
    }
    return std::nullopt;
}
