// One simulated second of 150 computer riders on the test map, headless: a second's frames
// of main-thread rider updates, then one pass of the session's worker step over every rider,
// here on the main thread as a deterministic run takes it. The run with no riders is the
// booted game alone, to subtract.
#include <benchmark/benchmark.h>

#include <chrono>

#include "Scripts/Riders/RiderWorkerStep.h"
#include "support/Peloton.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

void RiderSimulatedSecond(benchmark::State& state) {
    const int riders = static_cast<int>(state.range(0));
    Peloton peloton(riders, true);
    const int frames = peloton.FramesPerSecond();
    Clock::duration frameTime{};
    Clock::duration workerTime{};
    int stepped = 0;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        for (int frame = 0; frame < frames; ++frame)
            peloton.runtime.Step();
        const Clock::time_point framesDone = Clock::now();
        stepped = RiderWorkerStep::Run(*peloton.session);
        benchmark::DoNotOptimize(stepped);
        workerTime += Clock::now() - framesDone;
        frameTime += framesDone - start;
    }
    if (stepped != riders)
        state.SkipWithError("the worker step did not step every rider");
    const double seconds = static_cast<double>(state.iterations()) * frames *
                           static_cast<double>(peloton.runtime.FrameTime());
    state.SetItemsProcessed(state.iterations() * riders);
    // Simulated seconds per wall second of the whole: frames and the worker pass.
    state.counters["sim_s_per_wall_s"] = benchmark::Counter(seconds, benchmark::Counter::kIsRate);
    // A mean frame's cost against the 1/60 s a 60 Hz frame has, without the worker pass,
    // which the game runs on a thread of its own.
    const double frameCount = static_cast<double>(state.iterations()) * frames;
    state.counters["share_of_60Hz_frame"] = Seconds(frameTime) / frameCount * 60.0;
    state.counters["worker_step_ms"] =
        Seconds(workerTime) * 1e3 / static_cast<double>(state.iterations());
}
BENCHMARK(RiderSimulatedSecond)->Arg(0)->Arg(150)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
