// One frame of 150 computer riders riding the test map's roads: their physiology, speed
// model, mouse, body step and road raycasts, as the headless frame loop runs them. The run
// with no riders is the booted game's own frame, to subtract.
#include <benchmark/benchmark.h>

#include "support/Peloton.h"

namespace {

void RiderMotionFrame(benchmark::State& state) {
    const int riders = static_cast<int>(state.range(0));
    Peloton peloton(riders);
    for (auto _ : state)
        peloton.runtime.Step();
    state.SetItemsProcessed(state.iterations() * riders);
    // The frame's cost as a share of a 60 Hz frame, and simulated seconds per wall second.
    state.counters["share_of_60Hz_frame"] =
        benchmark::Counter(static_cast<double>(state.iterations()) / 60.0,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["sim_s_per_wall_s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * peloton.runtime.FrameTime(),
                           benchmark::Counter::kIsRate);
}
BENCHMARK(RiderMotionFrame)->Arg(0)->Arg(150)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
