// A whole race frame on the deterministic path (the session worker's pass done in the frame,
// as racesim rides without --threaded): the race simulator's race on the test map, rolled out
// and racing. Each iteration is one simulated second of frames. The 2-rider race is the
// anchor that the bigger fields are read against: a field's frame over the anchor's, and the
// simulated seconds each rides per wall second.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <sstream>

#include "RaceSim.h"
#include "Scripts/World/SessionRacing.h"

namespace {

using Clock = std::chrono::steady_clock;

// Simulated seconds after the roll-out before timing starts: past the full-gas start, so the
// field rides as it does for most of a race.
constexpr int WarmUpSeconds = 10;

void RaceFrame(benchmark::State& state) {
    RaceSimOptions options;
    options.riders = static_cast<int>(state.range(0));
    options.threaded = false;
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
    Clock::duration frameTime{};
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        for (int frame = 0; frame < frames; ++frame)
            sim.Frame();
        frameTime += Clock::now() - start;
    }
    if (sim.Session()->EveryoneFinished())
        state.SkipWithError("the race ended while it was timed");
    const double seconds = std::chrono::duration<double>(frameTime).count();
    const double frameMs = seconds * 1e3 / (static_cast<double>(state.iterations()) * frames);
    state.counters["frame_ms"] = frameMs;
    state.counters["frame_us_per_rider"] = frameMs * 1e3 / options.riders;
    state.counters["times_real_time"] =
        seconds > 0 ? static_cast<double>(state.iterations()) / seconds : 0.0;
}
// The anchor, then the game's usual field and two big ones (the biggest a race takes, whose
// frame over the usual field's shows whether the cost grows linearly in riders); twenty
// simulated seconds each, well before the field reaches the line.
BENCHMARK(RaceFrame)->Arg(2)->Arg(150)->Arg(300)->Arg(500)->Iterations(20)->Unit(
    benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
