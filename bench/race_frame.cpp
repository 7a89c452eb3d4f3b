// A whole race frame on the deterministic path (the session worker's pass done in the frame,
// as racesim rides without --threaded): the race simulator's race on the test map, rolled out
// and racing. Each iteration is one simulated second of frames. The 2-rider race is the
// anchor that the bigger fields are read against: a field's frame over the anchor's, and the
// simulated seconds each rides per wall second. The fast-forwarded case rides the same frames
// as the game's loop does at 20x real time, one drawn frame of every twenty.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <sstream>

#include "RaceSim.h"
#include "Scripts/World/SessionRacing.h"
#include "engine/Core/Time.h"

namespace {

using Clock = std::chrono::steady_clock;

// Simulated seconds after the roll-out before timing starts: past the full-gas start, so the
// field rides as it does for most of a race.
constexpr int WarmUpSeconds = 10;

// Times `ride`, which rides one simulated second of frames.
template <typename Ride>
void TimeRaceFrames(benchmark::State& state, int timeScale, Ride ride) {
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
    Engine::Time::SetTimeScale(static_cast<float>(timeScale));
    Clock::duration frameTime{};
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        ride(sim, frames);
        frameTime += Clock::now() - start;
    }
    Engine::Time::SetTimeScale(1.0f);
    if (sim.Session()->EveryoneFinished())
        state.SkipWithError("the race ended while it was timed");
    const double seconds = std::chrono::duration<double>(frameTime).count();
    const double frameMs = seconds * 1e3 / (static_cast<double>(state.iterations()) * frames);
    state.counters["frame_ms"] = frameMs;
    state.counters["frame_us_per_rider"] = frameMs * 1e3 / options.riders;
    state.counters["times_real_time"] =
        seconds > 0 ? static_cast<double>(state.iterations()) / seconds : 0.0;
}

// Every frame drawn.
void RaceFrame(benchmark::State& state) {
    TimeRaceFrames(state, 1, [](RaceSim& sim, int frames) {
        for (int frame = 0; frame < frames; ++frame)
            sim.Frame();
    });
}

// Fast-forwarded: twenty frames a drawn frame, through the loop's Advance.
void RaceFrameAt20x(benchmark::State& state) {
    TimeRaceFrames(state, 20, [](RaceSim& sim, int frames) { sim.Frames(frames); });
}
// The anchor, then the game's usual field and two big ones (the biggest a race takes, whose
// frame over the usual field's shows whether the cost grows linearly in riders); twenty
// simulated seconds each, well before the field reaches the line.
BENCHMARK(RaceFrame)->Arg(2)->Arg(150)->Arg(300)->Arg(500)->Iterations(20)->Unit(
    benchmark::kMillisecond);
// The anchor and the usual field at 20x real time.
BENCHMARK(RaceFrameAt20x)->Arg(2)->Arg(150)->Iterations(20)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
