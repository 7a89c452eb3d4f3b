/*
 * Caps the frame rate by sleeping after each shown frame, at the active or the idle rate depending
 * on how long ago NoteActivity was last called.
 */
#include "engine/Desktop/FramePacer.h"

#include <algorithm>
#include <thread>

namespace Engine {

FramePacer::FramePacer(Rates rates)
    : rates(rates), lastActivity(Clock::now()), lastFrame(Clock::now()) {}

void FramePacer::NoteActivity() {
    lastActivity = Clock::now();
}

bool FramePacer::Idle() const {
    return Clock::now() - lastActivity > std::chrono::duration<double>(rates.idleAfter);
}

void FramePacer::Wait() {
    // The floor of 1 keeps the division below finite: a rate of 0 gives a period of one second.
    const double rate = std::max(1.0, Idle() ? rates.idle : rates.active);
    const auto period =
        std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / rate));
    const auto due = lastFrame + period;
    const auto now = Clock::now();
    if (due > now) {
        std::this_thread::sleep_until(due);
        // Counting from the due time, not the wake-up time, keeps oversleeping from adding up.
        lastFrame = due;
    } else {
        // A late frame starts the count again rather than hurrying the next ones.
        lastFrame = now;
    }
}

}  // namespace Engine
