// Route finding between random road points on a road graph of 50,000 nodes: the shortest
// path alone, and with the nearest-node searches the path request does first.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "engine/Graph/PointGraph.h"

namespace {

// A town of roads: 224 x 224 road points 6 apart, each joined to its neighbours along the
// rows and columns, with one in five joins missing so routes wind.
struct RoadTown {
    static constexpr int Side = 224;
    Engine::PointGraph graph;
    std::vector<std::pair<int, int>> pairs;
    std::vector<std::pair<Engine::Vector3, Engine::Vector3>> positions;

    RoadTown() {
        std::mt19937 random(5u);
        std::uniform_real_distribution<float> jitter(-1.0f, 1.0f);
        for (int z = 0; z < Side; ++z)
            for (int x = 0; x < Side; ++x)
                graph.AddNode(
                    {x * 6.0f + jitter(random), jitter(random), z * 6.0f + jitter(random)});
        std::uniform_int_distribution<int> keep(0, 4);
        for (int z = 0; z < Side; ++z) {
            for (int x = 0; x < Side; ++x) {
                const int node = z * Side + x;
                if (x + 1 < Side && (z % 8 == 0 || keep(random) != 0))
                    graph.AddEdge(node, node + 1);
                if (z + 1 < Side && (x % 8 == 0 || keep(random) != 0))
                    graph.AddEdge(node, node + Side);
            }
        }
        std::uniform_int_distribution<int> pick(0, graph.NodeCount() - 1);
        for (int i = 0; i < 64; ++i) {
            const int a = pick(random), b = pick(random);
            pairs.emplace_back(a, b);
            positions.emplace_back(graph.NodePosition(a), graph.NodePosition(b));
        }
    }
};

RoadTown& Town() {
    static RoadTown town;
    return town;
}

void ShortestPath(benchmark::State& state) {
    RoadTown& town = Town();
    std::size_t i = 0;
    for (auto _ : state) {
        const auto& [a, b] = town.pairs[i++ % town.pairs.size()];
        benchmark::DoNotOptimize(town.graph.FindPath(a, b));
    }
    state.counters["nodes"] = town.graph.NodeCount();
}
BENCHMARK(ShortestPath)->Unit(benchmark::kMillisecond);

void PathRequestBetweenPositions(benchmark::State& state) {
    RoadTown& town = Town();
    std::size_t i = 0;
    for (auto _ : state) {
        const auto& [a, b] = town.positions[i++ % town.positions.size()];
        benchmark::DoNotOptimize(
            town.graph.FindPath(town.graph.NearestNode(a), town.graph.NearestNode(b)));
    }
}
BENCHMARK(PathRequestBetweenPositions)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
