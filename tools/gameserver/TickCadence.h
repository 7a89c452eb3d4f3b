#pragma once

#include <chrono>

namespace GameServer {

// A fixed rate of ticks: each tick is due one period after the one before, however long the
// work of a tick took, so the rate does not sag when a tick is costly. A tick that runs more
// than a period late is not made up by a burst of ticks; the schedule starts again from it.
class TickCadence {
public:
    using Clock = std::chrono::steady_clock;

    struct Step {
        double seconds = 0;      // time since the tick before: how far riders move
        Clock::time_point next;  // when the next tick is due
    };

    TickCadence(Clock::duration period, Clock::time_point start)
        : period(period), due(start), lastRun(start) {}

    // A tick runs at `now`.
    Step Advance(Clock::time_point now) {
        Step step;
        step.seconds = std::chrono::duration<double>(now - lastRun).count();
        lastRun = now;
        due += period;
        if (due <= now) {
            due = now + period;
        }
        step.next = due;
        return step;
    }

private:
    const Clock::duration period;
    Clock::time_point due;
    Clock::time_point lastRun;
};

}  // namespace GameServer
