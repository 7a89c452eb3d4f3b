// Building a ride's route spline: collating a 50 km route of 5,000 points, its record and
// checksum (kept, and written anew, beside the MD5 of the text alone), the nearest-road-point
// searches that link every control point to the roads, and the frames the linking takes.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

#include "Scripts/Routes/SplineMaker.h"
#include "Scripts/World/World.h"
#include "engine/Services/Digest.h"

namespace {

constexpr int kRoutePoints = 5000;
constexpr float kRouteLength = 50000.0f / 1.5f;  // world units
constexpr int kRoads = 10;

Engine::Vector3 RoutePoint(int i) {
    float x = kRouteLength * static_cast<float>(i) / (kRoutePoints - 1);
    return Engine::Vector3(x, 20.0f * std::sin(x / 400.0f), 150.0f * std::sin(x / 2000.0f));
}

struct Map {
    Engine::Runtime runtime;
    Engine::Handle<World> world = runtime.CreateObject("World")->AddComponent<World>();
    std::vector<Engine::Vector3> route;

    Map() {
        auto roads = runtime.CreateObject("RouteSplines");
        // The route's ground covered by ten roads meeting end to end.
        for (int r = 0; r < kRoads; ++r) {
            auto object = runtime.CreateObject("Road" + std::to_string(r), &roads->transform);
            object->tag = "BaseRoute";
            auto spline = object->AddComponent<GameSpline>();
            spline->GetSpline().SetInterpolation(Engine::SplineInterpolation::TCB);
            int per = kRoutePoints / kRoads;
            for (int i = r * per; i <= std::min((r + 1) * per, kRoutePoints - 1); ++i)
                spline->GetSpline().AddPoint(RoutePoint(i));
            spline->RefreshSpline();
        }
        world->SetRouteSplines(World::GetRouteSplines());
        for (int i = 0; i < kRoutePoints; ++i)
            route.push_back(RoutePoint(i));
    }
};

void CollateRoute(benchmark::State& state) {
    Map map;
    for (auto _ : state) {
        auto spline = SplineMaker::CollateIntoSpline(map.route);
        benchmark::DoNotOptimize(spline->checksum);
        map.runtime.DestroyImmediate(*spline->gameObject);
    }
    state.counters["points"] = kRoutePoints;
}
BENCHMARK(CollateRoute)->Unit(benchmark::kMillisecond);

// The record text and its MD5 alone (written again when a route spline is published).
void ChecksumOfRouteSpline(benchmark::State& state) {
    Map map;
    auto spline = SplineMaker::CollateIntoSpline(map.route);
    for (auto _ : state)
        benchmark::DoNotOptimize(SplineMaker::GetChecksum(spline.Get()));
    state.counters["record MB"] =
        static_cast<double>(SplineMaker::SplineToJSON(spline.Get()).size()) / 1e6;
}
BENCHMARK(ChecksumOfRouteSpline)->Unit(benchmark::kMillisecond);

// The record's text and MD5 written anew, as the first checksum after a change costs.
void ChecksumWrittenAnew(benchmark::State& state) {
    Map map;
    auto spline = SplineMaker::CollateIntoSpline(map.route);
    for (auto _ : state)
        benchmark::DoNotOptimize(
            Engine::Digest::Md5Hex(SplineMaker::GetSplineData(*spline).ToText()));
}
BENCHMARK(ChecksumWrittenAnew)->Unit(benchmark::kMillisecond);

// The anchor: the MD5 of the record's text alone.
void Md5OfTheRecord(benchmark::State& state) {
    Map map;
    auto spline = SplineMaker::CollateIntoSpline(map.route);
    const std::string text = SplineMaker::GetSplineData(*spline).ToText();
    for (auto _ : state)
        benchmark::DoNotOptimize(Engine::Digest::Md5Hex(text));
}
BENCHMARK(Md5OfTheRecord)->Unit(benchmark::kMillisecond);

void LinkEveryControlPoint(benchmark::State& state) {
    Map map;
    auto spline = SplineMaker::CollateIntoSpline(map.route);
    for (auto _ : state) {
        for (const auto& cp : spline->ControlPoints())
            benchmark::DoNotOptimize(SplineMaker::GetClosestControlPoint(cp->ThreadSafePosition()));
    }
    state.counters["searches/s"] = benchmark::Counter(
        static_cast<double>(kRoutePoints), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(LinkEveryControlPoint)->Unit(benchmark::kMillisecond);

// Linking the route's control points during a ride until the last is linked. Headless frames
// here take microseconds, so the figure that matters is "frames": the frames in which links
// were stored. At 60 fps each batch of searches fits inside one frame, so these are the frames
// the linking takes in a ride.
void LinkingFrames(benchmark::State& state) {
    Map map;
    double frames = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        auto spline = SplineMaker::CollateIntoSpline(map.route);
        const auto points = spline->ControlPoints();
        state.ResumeTiming();
        SplineMaker::UpdateSplineReferences(*spline);
        std::size_t linked = 0;
        int storing = 0;
        while (linked < points.size()) {
            map.runtime.Step();
            const std::size_t before = linked;
            while (linked < points.size() && points[linked]->ClosestRouteSegment())
                ++linked;
            storing += linked > before ? 1 : 0;
        }
        frames += storing;
        state.PauseTiming();
        map.runtime.DestroyImmediate(*spline->gameObject);
        state.ResumeTiming();
    }
    state.counters["frames"] = frames / static_cast<double>(state.iterations());
}
BENCHMARK(LinkingFrames)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
