// The rider AI's share of the frame in a 150-rider road race: the race simulator's race on
// the test map, rolled out and racing with pacing assist and every rider's tactics running,
// the session worker on its own thread as in the game. Each iteration is one simulated
// second of frames; the runtime clocks the RiderAI components' per-frame calls while the
// whole frames are timed around them, so both figures come from the same frames.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <sstream>

#include "RaceSim.h"
#include "Scripts/Riders/RiderAI.h"
#include "Scripts/World/SessionRacing.h"

namespace {

using Clock = std::chrono::steady_clock;

// Simulated seconds after the roll-out before timing starts: past the full-gas start, so the
// field rides as it does for most of a race.
constexpr int WarmUpSeconds = 10;

double Milliseconds(std::chrono::nanoseconds d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

void RiderAIShareOfFrame(benchmark::State& state) {
    RaceSimOptions options;
    options.riders = static_cast<int>(state.range(0));
    options.threaded = true;
    RaceSim sim(options);
    std::ostringstream err;
    if (sim.StartRace(err) != RaceSim::Ok) {
        state.SkipWithError(err.str().c_str());
        return;
    }
    Engine::Runtime& runtime = sim.Runtime();
    const int frames = static_cast<int>(std::lround(1.0f / runtime.FrameTime()));
    for (int i = 0; i < WarmUpSeconds * frames; ++i)
        sim.Frame();
    runtime.ProfileType(&RiderAI::StaticType());
    Clock::duration frameTime{};
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        for (int frame = 0; frame < frames; ++frame)
            sim.Frame();
        frameTime += Clock::now() - start;
    }
    const std::chrono::nanoseconds aiTime = runtime.ProfiledTime();
    runtime.ProfileType(nullptr);
    if (sim.Session()->EveryoneFinished())
        state.SkipWithError("the race ended while it was timed");
    const double frameCount = static_cast<double>(state.iterations()) * frames;
    const double frameMs = Milliseconds(frameTime) / frameCount;
    const double aiMs = Milliseconds(aiTime) / frameCount;
    state.counters["frame_ms"] = frameMs;
    state.counters["ai_ms"] = aiMs;
    state.counters["ai_percent_of_frame"] = frameMs > 0 ? 100.0 * aiMs / frameMs : 0.0;
    state.counters["ai_us_per_rider"] = options.riders > 0 ? aiMs * 1e3 / options.riders : 0.0;
}
// Twenty simulated seconds of the race, well before its field reaches the line.
BENCHMARK(RiderAIShareOfFrame)->Arg(150)->Iterations(20)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
