// Cost of nearest-position queries and of refreshing a long road spline.
#include <benchmark/benchmark.h>

#include <cmath>

#include "engine/Spline/Spline.h"

namespace {

// A winding road of n points about 4 units apart.
void BuildRoad(Engine::Spline& spline, int n, Engine::SplineInterpolation mode) {
    // Leaves the spline unrefreshed, so a caller that queries it must call Refresh first. With n =
    // 5000 the last point has x = 4999 * 4 = 19996.
    spline.SetInterpolation(mode);
    spline.ClearPoints();
    for (int i = 0; i < n; ++i) {
        const float a = i * 0.004f;
        spline.AddPoint({i * 4.0f, std::sin(a * 3.0f) * 10.0f,
                         std::sin(a) * 400.0f + std::cos(a * 7.0f) * 60.0f});
    }
}

void NearestPosition(benchmark::State& state) {
    Engine::Spline spline;
    BuildRoad(spline, static_cast<int>(state.range(0)), Engine::SplineInterpolation::Bezier);
    spline.Refresh();
    int i = 0;
    for (auto _ : state) {
        // Query points near the road, walking along it.
        const float x = static_cast<float>((i * 7919) % 20000);
        const Engine::Vector3 q{x, 3.0f, std::sin(x * 0.004f) * 400.0f + 5.0f};
        benchmark::DoNotOptimize(spline.FindNearest(q));
        ++i;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(NearestPosition)->Arg(5000)->Unit(benchmark::kMicrosecond);

// BuildRoad does not refresh, so the spline's first Refresh falls inside the timed loop. The
// points stay the same from one iteration to the next.
void Refresh(benchmark::State& state) {
    Engine::Spline spline;
    BuildRoad(spline, static_cast<int>(state.range(0)), Engine::SplineInterpolation::Bezier);
    for (auto _ : state) {
        spline.Refresh();
        benchmark::DoNotOptimize(spline.Length());
    }
}
BENCHMARK(Refresh)->Arg(5000)->Unit(benchmark::kMillisecond);

void PositionAtDistance(benchmark::State& state) {
    Engine::Spline spline;
    BuildRoad(spline, static_cast<int>(state.range(0)), Engine::SplineInterpolation::Bezier);
    spline.Refresh();
    float d = 0.0f;
    for (auto _ : state) {
        benchmark::DoNotOptimize(spline.PositionAtDistance(d));
        benchmark::DoNotOptimize(spline.RotationAtDistance(d));
        // The test comes after the two lookups, so one pair in each lap is asked for past the end
        // before d returns to 0. On a road 100 units long d would run 0, 13.7 and so on to 95.9,
        // then 109.6, then 0.
        d = d > spline.Length() ? 0.0f : d + 13.7f;
    }
    // One item is a position and a rotation lookup at the same distance, not a single lookup.
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(PositionAtDistance)->Arg(5000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
