// Loading a race of 150, 300 or 500 riders on the test map, from the start operation to the
// line-up (every rider spawned and bound, the roll-out menu up): frames and wall time per
// load, the time quitting it takes, the process's peak memory, and the heap the loaded ride
// holds per rider (a 150-rider race against an empty one).
// Run with TAVRIN_LOG_QUIET=1 to keep the log out of the figures.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sys/resource.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "Scripts/Content/PlayerData.h"
#include "Scripts/Content/Race.h"
#include "Scripts/Content/Rider.h"
#include "Scripts/Content/Team.h"
#include "Scripts/Core/GameBoot.h"
#include "Scripts/Core/RemoteAssetManager.h"
#include "Scripts/Core/Vendor.h"
#include "Scripts/World/World.h"
#include "engine/Engine.h"
#include "support/TestMapRecords.h"

namespace {

constexpr int RidersPerTeam = 6;

// A booted game with the test map's records and a career; `riders` entrants in teams of six.
struct RaceSetup {
    Engine::Runtime runtime;
    std::shared_ptr<Kelm::Race> race;
    std::vector<std::shared_ptr<Kelm::Rider>> entrants;

    explicit RaceSetup(int riders) {
        GameBoot::Boot(runtime);
        if (RemoteAssetManager* assets = RemoteAssetManager::Instance())
            runtime.Destroy(*assets);
        runtime.RunFrames(5);
        Vendor& store = *Vendor::Instance();
        LoadTestMapRecords(store);
        store.myPlayerData = std::make_shared<Kelm::PlayerData>();
        store.myPlayerData->campaign.teamId = "team-0";
        race = store.races.Get("RidersParadise-Classic");
        for (int i = 0; i < riders; ++i) {
            const std::string teamId = "team-" + std::to_string(i / RidersPerTeam);
            if (!store.teams.Contains(teamId)) {
                auto team = std::make_shared<Kelm::Team>();
                team->id = teamId;
                team->name = "Team " + teamId;
                store.teams.Set(teamId, team);
            }
            auto rider = std::make_shared<Kelm::Rider>();
            rider->id = "rider-" + std::to_string(i);
            rider->lastName = rider->id;
            rider->teamId = teamId;
            store.riders.Set(rider->id, rider);
            entrants.push_back(rider);
        }
    }

    // Starts the race and steps frames until it is lined up; the frames it took.
    int LoadToLineUp() {
        World& world = *World::Instance();
        auto session = world.StartRacing(race, entrants.empty() ? nullptr : entrants.front(),
                                         entrants, 36000, Kelm::Weather::Clear, 0, 0, 1, 0, 0);
        if (!session)
            return -1;
        int frames = 0;
        while (!(session->loaded && !world.WaitingForPlayerReady) && frames < 100000) {
            runtime.Step();
            ++frames;
        }
        return frames;
    }

    void Quit() {
        World& world = *World::Instance();
        world.QuitGame();
        while (world.Unloading())
            runtime.Step();
    }
};

std::size_t HeapInUse() {
    return mallinfo2().uordblks;
}

void LoadRaceToLineUp(benchmark::State& state) {
    const int riders = static_cast<int>(state.range(0));
    RaceSetup setup(riders);
    int frames = 0;
    double wallMs = 0, unloadMs = 0;
    const auto since = [](std::chrono::steady_clock::time_point start) {
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
            .count();
    };
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        frames = setup.LoadToLineUp();
        wallMs = since(start);
        state.PauseTiming();
        start = std::chrono::steady_clock::now();
        setup.Quit();
        unloadMs = since(start);
        state.ResumeTiming();
    }
    state.counters["frames"] = frames;
    state.counters["wall_ms"] = wallMs;
    // Quitting the ride back to the menus, untimed above.
    state.counters["unload_ms"] = unloadMs;
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_mib"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}
// Run one size a process for its peak memory (--benchmark_filter='LoadRaceToLineUp/300/').
BENCHMARK(LoadRaceToLineUp)
    ->Arg(150)
    ->Arg(300)
    ->Arg(500)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// The heap a loaded ride holds for each rider: a loaded 150-rider race minus a loaded race
// without riders, divided by 150.
void MemoryPerRider(benchmark::State& state) {
    const int riders = static_cast<int>(state.range(0));
    double perRider = 0;
    // The heap a loaded ride of `count` riders holds beyond its booted game.
    const auto rideHeap = [](int count) {
        RaceSetup setup(count);
        malloc_trim(0);
        const std::size_t before = HeapInUse();
        setup.LoadToLineUp();
        const std::size_t held = HeapInUse() - before;
        setup.Quit();
        return static_cast<double>(held);
    };
    for (auto _ : state)
        perRider = (rideHeap(riders) - rideHeap(0)) / riders;
    state.counters["bytes_per_rider"] = perRider;
}
BENCHMARK(MemoryPerRider)->Arg(150)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
