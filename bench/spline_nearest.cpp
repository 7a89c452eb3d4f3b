// Nearest point on a long road spline: cold queries (no idea where the point is), warm ones
// (a rider's last TF is known, the usual case every frame), and a brute-force loop over every
// chord of the same sampling as the anchor, at 5k, 20k and 80k control points.
#include <benchmark/benchmark.h>

#include <cmath>
#include <limits>
#include <vector>

#include "engine/Spline/Spline.h"

namespace {

// A winding road of n points about 4 units apart.
void BuildRoad(Engine::Spline& spline, int n) {
    spline.SetInterpolation(Engine::SplineInterpolation::Bezier);
    for (int i = 0; i < n; ++i) {
        const float a = i * 0.004f;
        spline.AddPoint({i * 4.0f, std::sin(a * 3.0f) * 10.0f,
                         std::sin(a) * 400.0f + std::cos(a * 7.0f) * 60.0f});
    }
    spline.Refresh();
}

// Points a few units off the road, spread along its whole length.
std::vector<Engine::Vector3> Queries(const Engine::Spline& spline, int count) {
    std::vector<Engine::Vector3> queries;
    for (int i = 0; i < count; ++i) {
        const float tf = static_cast<float>((i * 7919) % count) / count;
        queries.push_back(spline.PositionAtTF(tf) + Engine::Vector3{1.5f, 0.8f, -2.5f});
    }
    return queries;
}

void NearestCold(benchmark::State& state) {
    Engine::Spline spline;
    BuildRoad(spline, static_cast<int>(state.range(0)));
    const std::vector<Engine::Vector3> queries = Queries(spline, 4096);
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(spline.FindNearest(queries[i]));
        i = (i + 1) % queries.size();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(NearestCold)->Arg(5000)->Arg(20000)->Arg(80000)->Unit(benchmark::kMicrosecond);

// A rider rolling along the road, 2 units per query: each query starts from the previous answer.
void NearestWarm(benchmark::State& state) {
    Engine::Spline spline;
    BuildRoad(spline, static_cast<int>(state.range(0)));
    std::vector<Engine::Vector3> ride;
    for (float d = 0.0f; d < spline.Length(); d += 2.0f)
        ride.push_back(spline.PositionAtDistance(d) + Engine::Vector3{1.5f, 0.8f, -2.5f});
    std::size_t i = 0;
    float hint = 0.0f;
    for (auto _ : state) {
        const Engine::Spline::Nearest n = spline.FindNearest(ride[i], hint);
        hint = n.tf;
        benchmark::DoNotOptimize(n);
        i = (i + 1) % ride.size();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(NearestWarm)->Arg(5000)->Arg(20000)->Arg(80000)->Unit(benchmark::kMicrosecond);

// The anchor: every chord of the same sampling tested once, nothing refined.
void NearestBruteForceChords(benchmark::State& state) {
    Engine::Spline spline;
    BuildRoad(spline, static_cast<int>(state.range(0)));
    std::vector<Engine::Vector3> samples;
    const int chords = spline.SegmentCount() * spline.SamplesPerSegment();
    for (int j = 0; j <= chords; ++j)
        samples.push_back(
            spline.PositionAtParameter(static_cast<double>(j) / spline.SamplesPerSegment()));
    const std::vector<Engine::Vector3> queries = Queries(spline, 4096);
    std::size_t i = 0;
    for (auto _ : state) {
        const Engine::Vector3& p = queries[i];
        double best = std::numeric_limits<double>::infinity();
        int bestChord = 0;
        for (int j = 0; j < chords; ++j) {
            const Engine::Vector3& a = samples[static_cast<std::size_t>(j)];
            const Engine::Vector3& b = samples[static_cast<std::size_t>(j) + 1];
            const double abx = b.x - a.x, aby = b.y - a.y, abz = b.z - a.z;
            const double apx = p.x - a.x, apy = p.y - a.y, apz = p.z - a.z;
            const double len = abx * abx + aby * aby + abz * abz;
            double t = len > 0 ? (apx * abx + apy * aby + apz * abz) / len : 0.0;
            t = t < 0 ? 0 : (t > 1 ? 1 : t);
            const double dx = apx - abx * t, dy = apy - aby * t, dz = apz - abz * t;
            const double sq = dx * dx + dy * dy + dz * dz;
            if (sq < best) {
                best = sq;
                bestChord = j;
            }
        }
        benchmark::DoNotOptimize(bestChord);
        i = (i + 1) % queries.size();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(NearestBruteForceChords)
    ->Arg(5000)
    ->Arg(20000)
    ->Arg(80000)
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
