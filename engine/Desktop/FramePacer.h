#pragma once

#include <chrono>

namespace Engine {

// Keeps a window from drawing more frames than the player can see: at most activeRate frames
// a second while something happens (input, a world on screen), and idleRate once nothing has
// for idleAfter seconds. Where the driver has vsync the swap already holds the frame and the
// pacer sleeps only what is left. The simulation is not touched: the frame loop steps by the
// time that really passed, in its fixed steps.
class FramePacer {
public:
    struct Rates {
        double active = 60.0;
        double idle = 10.0;
        double idleAfter = 1.0;  // seconds without activity
    };
    using Clock = std::chrono::steady_clock;

    explicit FramePacer(Rates rates);
    // Something the player sees changed, or may change, this frame.
    void NoteActivity();
    // After the frame is shown: sleeps until the next frame is due.
    void Wait();
    bool Idle() const;

private:
    Rates rates;
    Clock::time_point lastActivity;
    Clock::time_point lastFrame;
};

}  // namespace Engine
