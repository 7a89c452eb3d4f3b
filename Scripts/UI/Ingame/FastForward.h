#pragma once

#include <optional>

// The in-race fast-forward of offline rides: the time scale follows how long the forward
// button has been held. Every time here is on the unscaled clock, which does not speed up
// with the scale it sets.
class FastForward {
public:
    static constexpr float MinForward = 2.0f;     // lowest scale
    static constexpr float MaxForward = 20.0f;    // highest scale
    static constexpr float HoldDownTime = 10.0f;  // seconds held to the highest scale
    static constexpr float TapSeconds = 2.0f;     // a tap forwards this long

    double stopForwardTime = 0;    // a tapped forward ends then; 0 = none
    bool fastForwarding = false;   // the button is held
    double startedForwarding = 0;  // the hold began then; 0 = not holding
    float timeScale = 1.0f;        // the scale last set

    // A tap: 2x for TapSeconds from now, unless a tapped period already runs.
    void Tap(double now);
    // The button goes down (a tap and a new hold) and comes up.
    void Press(double now);
    void Release();
    // A pause cancels a tapped period.
    void Cancel() { stopForwardTime = 0; }
    // The scale to give the engine now, whose scale is `engineScale`; none to leave it. A
    // paused ride is left alone, so no fast-forward overrides a pause, and a scale above 1
    // that this fast-forward did not set is never undone.
    std::optional<float> Step(double now, float engineScale, bool paused);
};
