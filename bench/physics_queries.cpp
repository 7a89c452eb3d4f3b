// Collision queries of the ride: the road raycasts against the test map's terrain (beside
// the floor for that query, a direct bilinear lookup in the same height data), a bunch of
// 150 rider capsules queried against each other, and the physics step of a field of riders.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "Scripts/Core/GameBoot.h"
#include "Scripts/Routes/TerrainStreaming.h"
#include "engine/Engine.h"
#include "engine/Physics/BoxCollider.h"
#include "engine/Physics/CapsuleCollider.h"
#include "engine/Physics/HeightFieldCollider.h"
#include "engine/Physics/PhysicsWorld.h"
#include "engine/Physics/SphereCollider.h"

namespace {

// Times collision queries and trigger updates on three scenes. LoadedMap is built once and shared
// by the raycast and the height lookup, which take the same points so that their times compare.
// Bunch is a still crowd, built anew for each capsule benchmark, and its riders are never moved.
// Field does move: each Step advances the riders, drops them onto the road and then updates the
// triggers. Fixed random seeds keep the layouts the same from run to run.
constexpr int Queries = 10000;

// The test map with every regular terrain tile loaded, and query points over the roads'
// surroundings.
struct LoadedMap {
    Engine::Runtime runtime;
    // Row by row along x, indexed tz * tilesX + tx, with null where the grid has no tile. The
    // colliders belong to `runtime`.
    std::vector<Engine::HeightFieldCollider*> tiles;
    std::vector<Engine::Vector2> points;
    float x0 = 0, z0 = 0, tileSize = 1;
    int tilesX = 0, tilesZ = 0;

    LoadedMap() {
        // The order matters: the list of terrain tiles is read from the streaming instance after
        // the main scene is loaded, and the colliders are collected only once every tile scene is
        // in.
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
            // The last collider's x size is kept for all, and used along z too, so the grid relies
            // on square tiles of one size.
            tileSize = f->Grid().SizeX();
        }
        // Origins are one fewer steps apart than there are tiles: with size 100 and origins from 0
        // to 200, 200 / 100 + 1 gives 3. Rounding absorbs small float errors in the positions.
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
        // The 0.01 margin keeps points off the far edge, where Lookup would compute an index one
        // past the last tile.
        std::uniform_real_distribution<float> x(x0, x0 + tilesX * tileSize - 0.01f);
        std::uniform_real_distribution<float> z(z0, z0 + tilesZ * tileSize - 0.01f);
        for (int i = 0; i < Queries; ++i)
            points.emplace_back(x(random), z(random));
    }

    // The casts cut toward zero, which picks the right tile only because x and z are never below
    // x0 and z0. With x0 = -200 and size 100, x = -50 gives 1.5 and so tile 1. The point must lie
    // inside the grid, on a slot that holds a tile.
    float Lookup(float x, float z) const {
        const int tx = static_cast<int>((x - x0) / tileSize);
        const int tz = static_cast<int>((z - z0) / tileSize);
        return tiles[static_cast<std::size_t>(tz * tilesX + tx)]->SampleHeight(x, z);
    }
};

LoadedMap& Map() {
    // Built on the first call, which both benchmarks make before their timed loop, and then kept,
    // so loading is never timed and happens once. Queries must leave the map unchanged.
    static LoadedMap map;
    return map;
}

void DownwardRaycasts(benchmark::State& state) {
    LoadedMap& map = Map();
    Engine::PhysicsWorld& physics = map.runtime.Physics();
    for (auto _ : state) {
        float sum = 0.0f;
        for (const auto& p : map.points) {
            // The ray runs from height 100 down to -100. The points are 2D, so p.y holds the world
            // z. A miss adds 0 to the sum.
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
            // The centres stay within 2.5 of the middle, which leaves half a unit to each edge of
            // the road.
            object->transform.SetPosition({lateral(random), 1.0f, along(random)});
            auto capsule = object->AddComponent<Engine::CapsuleCollider>();
            capsule->radius = 0.35f;
            capsule->height = 1.8f;
            capsule->direction = 2;  // along the bike
            // Called after the layer, position and shape are all set, so that the collider is
            // refreshed with its final values.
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
            // The query is half as wide again as the capsule: 0.35 becomes 0.525 at unit scale, so
            // it reaches neighbours whose axes are up to 0.875 apart, while touching needs 0.7.
            // The mask keeps it to the riders' layer, and the count includes the queried capsule
            // itself.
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
                // The query finds the capsule itself too, and its full overlap with itself must
                // not count as a push.
                if (other.Get() == capsule)
                    continue;
                Engine::Vector3 direction;
                float distance = 0.0f;
                // The widened query also returns neighbours that do not touch, so the real shapes
                // are tested here. Direction and distance are used only when this returns true.
                // The push is only summed and no rider moves, so every iteration sees the same
                // overlaps.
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

// A field of riders as the race template builds them (an avoidance sphere and a draft box,
// both triggers, on the players' layer, and a body capsule on its own), riding along a road,
// each a little faster and slower in turn, so that neighbours change but the bunch stays. One
// iteration is one physics step: every rider moves and casts its ray down to the road, and then the
// trigger pass runs. Two riders are the anchor.
struct Field {
    static constexpr int PlayerLayer = 8, BodyLayer = 18, RoadLayer = 11;
    // The road's layer is left out, so the riders' triggers look only for other riders' colliders.
    static constexpr int RiderLayers = (1 << PlayerLayer) | (1 << BodyLayer);
    Engine::Runtime runtime;
    std::vector<Engine::Transform*> riders;
    // Runs parallel to `riders`: phases[i] belongs to riders[i].
    std::vector<float> phases;
    float time = 0;

    explicit Field(int count) {
        auto road = runtime.CreateObject("Road");
        road->layer = RoadLayer;
        // The slab is 1 high, so a centre at -0.5 puts its top at y = 0, the height at which the
        // riders start.
        road->transform.SetPosition({0, -0.5f, 0});
        auto slab = road->AddComponent<Engine::BoxCollider>();
        slab->size = {20, 1, 100000};
        slab->Refresh();
        std::mt19937 random(5u);
        std::uniform_real_distribution<float> lateral(-3.0f, 3.0f);
        std::uniform_real_distribution<float> phase(0.0f, 6.2831853f);
        // About one rider to a metre and a half of road, as in a bunch.
        std::uniform_real_distribution<float> along(0.0f, 1.5f * static_cast<float>(count));
        for (int i = 0; i < count; ++i) {
            auto rider = runtime.CreateObject("Rider");
            rider->transform.SetPosition({lateral(random), 0, along(random)});
            auto sphereObject = runtime.CreateObject("Sphere");
            sphereObject->layer = PlayerLayer;
            // False keeps the local placement, so the new object sits at the rider's origin and
            // moves with it.
            sphereObject->transform.SetParent(&rider->transform, false);
            auto sphere = sphereObject->AddComponent<Engine::SphereCollider>();
            sphere->isTrigger = true;
            sphere->radius = 1.2f;
            sphere->center = {0, 0.9f, 0};
            sphere->triggerLayers = RiderLayers;
            sphere->Refresh();
            auto bodyObject = runtime.CreateObject("Body");
            bodyObject->layer = BodyLayer;
            bodyObject->transform.SetParent(&rider->transform, false);
            auto body = bodyObject->AddComponent<Engine::CapsuleCollider>();
            body->radius = 0.35f;
            body->height = 1.7f;
            body->direction = 2;
            body->center = {0, 0.9f, 0};
            body->Refresh();
            auto draftObject = runtime.CreateObject("Draft");
            draftObject->layer = PlayerLayer;
            draftObject->transform.SetParent(&rider->transform, false);
            auto draft = draftObject->AddComponent<Engine::BoxCollider>();
            draft->isTrigger = true;
            draft->size = {1.6f, 1.6f, 6.0f};
            // Riders travel along +z. A box 6 long centred at 3.5 therefore covers 0.5 to 6.5
            // ahead of its rider, and 0.1 to 1.7 in height.
            draft->center = {0, 0.9f, 3.5f};
            draft->triggerLayers = RiderLayers;
            draft->triggerGroup = 1;
            draft->Refresh();
            riders.push_back(&rider->transform);
            phases.push_back(phase(random));
        }
    }

    void Step(float dt) {
        Engine::PhysicsWorld& physics = runtime.Physics();
        time += dt;
        for (std::size_t i = 0; i < riders.size(); ++i) {
            // Speed swings between 10.5 and 13.5 over about 12.6 seconds. Summed over time, that
            // moves a rider at most 3 either side of a steady pace of 12, so riders pass each
            // other without the bunch drifting apart.
            const float speed = 12.0f + 1.5f * std::sin(0.5f * time + phases[i]);
            Engine::Transform& rider = *riders[i];
            Engine::Vector3 at = rider.Position() + Engine::Vector3(0, 0, speed * dt);
            rider.SetPosition(at);
            // The ray starts 1 above the rider and reaches 2 below. The road-only mask keeps it
            // from hitting riders' colliders, and on a miss the height stays as it was.
            if (const auto hit = physics.Raycast(
                    Engine::Ray(at + Engine::Vector3(0, 1, 0), Engine::Vector3::down), 3.0f,
                    1 << RoadLayer))
                at.y = hit->point.y;
            // The second write applies the height found by the ray; the first one had already
            // moved the rider forward.
            rider.SetPosition(at);
        }
        // Runs once, after the loop, so that every rider is at its new place. Inside the loop it
        // would mix moved riders with ones still at their old positions.
        physics.UpdateTriggers();
    }
};

void RidersPhysicsStep(benchmark::State& state) {
    Field field(static_cast<int>(state.range(0)));
    // An untimed first step takes the initial trigger pass, when no earlier overlaps exist, out of
    // the measurement.
    field.Step(1.0f / 60);
    for (auto _ : state)
        field.Step(1.0f / 60);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
// Items are riders times steps, so the time per rider can be compared between the field of 2 and
// the field of 150.
BENCHMARK(RidersPhysicsStep)->Arg(2)->Arg(150)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
