// Collision queries of the ride: the road raycasts against the test map's terrain (beside
// the floor for that query, a direct bilinear lookup in the same height data) and a bunch of
// 150 rider capsules queried against each other.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "Scripts/Core/GameBoot.h"
#include "Scripts/Routes/TerrainStreaming.h"
#include "engine/Engine.h"
#include "engine/Physics/CapsuleCollider.h"
#include "engine/Physics/HeightFieldCollider.h"
#include "engine/Physics/PhysicsWorld.h"

namespace {

constexpr int Queries = 10000;

// The test map with every regular terrain tile loaded, and query points over the roads'
// surroundings.
struct LoadedMap {
    Engine::Runtime runtime;
    std::vector<Engine::HeightFieldCollider*> tiles;
    std::vector<Engine::Vector2> points;
    float x0 = 0, z0 = 0, tileSize = 1;
    int tilesX = 0, tilesZ = 0;

    LoadedMap() {
        GameBoot::Boot(runtime);
        runtime.Scenes().LoadScene("RidersParadise");
        for (const auto& tile : Kelm::Terrain::TerrainStreaming::Instance()->streamableTerrains)
            runtime.Scenes().LoadScene(tile.regularSceneName);
        auto fields = runtime.FindObjectsOfType<Engine::HeightFieldCollider>();
        float maxX = -1e30f, maxZ = -1e30f;
        x0 = z0 = 1e30f;
        for (const auto& f : fields) {
            const Engine::Vector3 p = f->transform->Position();
            x0 = std::min(x0, p.x), z0 = std::min(z0, p.z);
            maxX = std::max(maxX, p.x), maxZ = std::max(maxZ, p.z);
            tileSize = f->Grid().SizeX();
        }
        tilesX = static_cast<int>(std::lround((maxX - x0) / tileSize)) + 1;
        tilesZ = static_cast<int>(std::lround((maxZ - z0) / tileSize)) + 1;
        tiles.assign(static_cast<std::size_t>(tilesX * tilesZ), nullptr);
        for (const auto& f : fields) {
            const Engine::Vector3 p = f->transform->Position();
            const int tx = static_cast<int>(std::lround((p.x - x0) / tileSize));
            const int tz = static_cast<int>(std::lround((p.z - z0) / tileSize));
            tiles[static_cast<std::size_t>(tz * tilesX + tx)] = f.Get();
        }
        std::mt19937 random(7u);
        std::uniform_real_distribution<float> x(x0, x0 + tilesX * tileSize - 0.01f);
        std::uniform_real_distribution<float> z(z0, z0 + tilesZ * tileSize - 0.01f);
        for (int i = 0; i < Queries; ++i)
            points.emplace_back(x(random), z(random));
    }

    float Lookup(float x, float z) const {
        const int tx = static_cast<int>((x - x0) / tileSize);
        const int tz = static_cast<int>((z - z0) / tileSize);
        return tiles[static_cast<std::size_t>(tz * tilesX + tx)]->SampleHeight(x, z);
    }
};

LoadedMap& Map() {
    static LoadedMap map;
    return map;
}

void DownwardRaycasts(benchmark::State& state) {
    LoadedMap& map = Map();
    Engine::PhysicsWorld& physics = map.runtime.Physics();
    for (auto _ : state) {
        float sum = 0.0f;
        for (const auto& p : map.points) {
            const auto hit =
                physics.Raycast(Engine::Ray({p.x, 100.0f, p.y}, Engine::Vector3::down), 200.0f);
            sum += hit ? hit->point.y : 0.0f;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * Queries);
}
BENCHMARK(DownwardRaycasts)->Unit(benchmark::kMillisecond);

void BilinearHeightLookups(benchmark::State& state) {
    LoadedMap& map = Map();
    for (auto _ : state) {
        float sum = 0.0f;
        for (const auto& p : map.points)
            sum += map.Lookup(p.x, p.y);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * Queries);
}
BENCHMARK(BilinearHeightLookups)->Unit(benchmark::kMillisecond);

// 150 rider capsules in a bunch on a road 6 wide, on the riders' layer.
struct Bunch {
    static constexpr int Riders = 150;
    static constexpr int Layer = 18;
    Engine::Runtime runtime;
    std::vector<Engine::CapsuleCollider*> capsules;

    Bunch() {
        std::mt19937 random(11u);
        std::uniform_real_distribution<float> lateral(-2.5f, 2.5f);
        std::uniform_real_distribution<float> along(0.0f, 120.0f);
        for (int i = 0; i < Riders; ++i) {
            auto object = runtime.CreateObject("Rider");
            object->layer = Layer;
            object->transform.SetPosition({lateral(random), 1.0f, along(random)});
            auto capsule = object->AddComponent<Engine::CapsuleCollider>();
            capsule->radius = 0.35f;
            capsule->height = 1.8f;
            capsule->direction = 2;  // along the bike
            capsule->Refresh();
            capsules.push_back(capsule.Get());
        }
    }
};

void CapsuleOverlaps(benchmark::State& state) {
    Bunch bunch;
    Engine::PhysicsWorld& physics = bunch.runtime.Physics();
    std::size_t found = 0;
    for (auto _ : state) {
        for (Engine::CapsuleCollider* capsule : bunch.capsules) {
            Engine::Vector3 a, b;
            capsule->EndPoints(a, b);
            found += physics.OverlapCapsule(a, b, capsule->WorldRadius() * 1.5f, 1 << Bunch::Layer)
                         .size();
        }
    }
    benchmark::DoNotOptimize(found);
    state.SetItemsProcessed(state.iterations() * Bunch::Riders);
}
BENCHMARK(CapsuleOverlaps)->Unit(benchmark::kMicrosecond);

// The push-out of every rider: the overlap query, then the penetration against each capsule.
void CapsulePushOut(benchmark::State& state) {
    Bunch bunch;
    Engine::PhysicsWorld& physics = bunch.runtime.Physics();
    for (auto _ : state) {
        Engine::Vector3 total;
        for (Engine::CapsuleCollider* capsule : bunch.capsules) {
            Engine::Vector3 a, b;
            capsule->EndPoints(a, b);
            for (const auto& other :
                 physics.OverlapCapsule(a, b, capsule->WorldRadius() * 1.5f, 1 << Bunch::Layer)) {
                if (other.Get() == capsule)
                    continue;
                Engine::Vector3 direction;
                float distance = 0.0f;
                if (physics.ComputePenetration(*capsule, capsule->transform->Position(),
                                               capsule->transform->Rotation(), *other,
                                               other->transform->Position(),
                                               other->transform->Rotation(), direction, distance))
                    total += direction * distance;
            }
        }
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(state.iterations() * Bunch::Riders);
}
BENCHMARK(CapsulePushOut)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
