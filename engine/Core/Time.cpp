/*
 * Reads the current runtime's TimeState on each call and keeps nothing itself. DeltaTime and
 * TimeSinceStart switch to the fixed clock while a physics step runs, so the same game code works
 * in both kinds of update.
 */
#include "engine/Core/Time.h"

#include "engine/Core/Runtime.h"

namespace Engine {

float Time::DeltaTime() {
    const TimeState& t = Runtime::Current().Clock();
    return t.inFixedStep ? t.fixedDeltaTime : t.deltaTime;
}
float Time::UnscaledDeltaTime() {
    return Runtime::Current().Clock().unscaledDeltaTime;
}
float Time::FixedDeltaTime() {
    return Runtime::Current().Clock().fixedDeltaTime;
}
double Time::TimeSinceStart() {
    const TimeState& t = Runtime::Current().Clock();
    return t.inFixedStep ? t.fixedTime : t.time;
}
double Time::UnscaledTime() {
    return Runtime::Current().Clock().unscaledTime;
}
float Time::TimeScale() {
    return Runtime::Current().Clock().timeScale;
}
void Time::SetTimeScale(float scale) {
    // A negative scale becomes 0, so -1 stops scaled time instead of running it backwards.
    Runtime::Current().Clock().timeScale = scale < 0.0f ? 0.0f : scale;
}
std::int64_t Time::FrameCount() {
    return Runtime::Current().Clock().frameCount;
}
bool Time::IsDrawnFrame() {
    return Runtime::Current().Clock().drawnFrame;
}
float Time::DrawnDeltaTime() {
    return Runtime::Current().Clock().drawnDeltaTime;
}

}  // namespace Engine
