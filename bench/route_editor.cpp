// The route editor after a pin drag on a 50 km route: the route found again along the roads
// between its start, three waypoints and its finish (nearest road points, then one shortest
// path per pair on the road graph), joined and rebuilt as the route spline. Run it beside the
// route-finding bench (bench_route_finding) as its anchor.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "Scripts/Routes/SplineMaker.h"
#include "Scripts/World/World.h"
#include "engine/Graph/PointGraph.h"

namespace {

constexpr int kRoadPoints = 5000;
constexpr float kRouteLength = 50000.0f / 1.5f;  // world units

Engine::Vector3 RoadPoint(int i) {
    const float x = kRouteLength * static_cast<float>(i) / (kRoadPoints - 1);
    return {x, 20.0f * std::sin(x / 400.0f), 150.0f * std::sin(x / 2000.0f)};
}

// One long road with a parallel one beside it, joined every 500 points: the graph the editor
// routes on, and the road splines it snaps pins to.
struct Valley {
    Engine::Runtime runtime;
    Engine::Handle<World> world = runtime.CreateObject("World")->AddComponent<World>();
    Engine::PointGraph graph;

    Valley() {
        auto roads = runtime.CreateObject("RouteSplines");
        for (int road = 0; road < 2; ++road) {
            auto object = runtime.CreateObject("Road" + std::to_string(road), &roads->transform);
            object->tag = "BaseRoute";
            auto spline = object->AddComponent<GameSpline>();
            for (int i = 0; i < kRoadPoints; ++i) {
                const Engine::Vector3 p = RoadPoint(i) + Engine::Vector3(0, 0, road * 300.0f);
                spline->GetSpline().AddPoint(p);
                const int node = graph.AddNode(p);
                if (i > 0)
                    graph.AddEdge(node - 1, node);
            }
            spline->RefreshSpline();
        }
        for (int i = 0; i < kRoadPoints; i += 500)
            graph.AddEdge(i, kRoadPoints + i);
        world->SetRouteSplines(World::GetRouteSplines());
    }
};

void RerouteAfterPinDrag(benchmark::State& state) {
    Valley valley;
    // Start, three waypoints (one dragged onto the other road each time) and the finish.
    std::vector<Engine::Vector3> pins = {RoadPoint(0), RoadPoint(1200), RoadPoint(2500),
                                         RoadPoint(3700), RoadPoint(kRoadPoints - 1)};
    int drag = 0;
    for (auto _ : state) {
        pins[2] = RoadPoint(2500 + (drag++ % 2) * 40) + Engine::Vector3(0, 0, 300.0f);
        std::vector<Engine::Vector3> path;
        for (std::size_t i = 0; i + 1 < pins.size(); ++i) {
            const auto from = SplineMaker::GetClosestControlPoint(pins[i]);
            const auto to = SplineMaker::GetClosestControlPoint(pins[i + 1]);
            const Engine::PointGraph::Path leg =
                valley.graph.FindPath(valley.graph.NearestNode(from->ThreadSafePosition()),
                                      valley.graph.NearestNode(to->ThreadSafePosition()));
            path.insert(path.end(), leg.points.begin(), leg.points.end());
        }
        auto spline = SplineMaker::CollateIntoSpline(path);
        benchmark::DoNotOptimize(SplineMaker::GetSplineLength(*spline));
        valley.runtime.DestroyImmediate(*spline->gameObject);
    }
    state.counters["points"] = kRoadPoints;
}
BENCHMARK(RerouteAfterPinDrag)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
