// The broadcast's cost per frame in a 150-rider race on the test map, followed as the team
// car so that the director is in charge: the whole frame with the director and the convoy
// (team car, helicopter, motorbikes) against the same frame with them switched off, and the
// director's own step alone.
// Run with TAVRIN_LOG_QUIET=1 to keep the log out of the figures.
#include <benchmark/benchmark.h>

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
#include "Scripts/Presentation/CameraManager.h"
#include "Scripts/Presentation/Car.h"
#include "Scripts/Presentation/HelicopterTV.h"
#include "Scripts/Presentation/Moto.h"
#include "Scripts/World/Session.h"
#include "Scripts/World/World.h"
#include "engine/Engine.h"
#include "support/TestMapRecords.h"

namespace {

constexpr int RidersPerTeam = 6;
constexpr int WarmUpFrames = 60 * 30;  // half a minute into the race: groups, motorbikes

// A 150-rider race rolled out and ridden for half a minute.
struct WatchedRace {
    Engine::Runtime runtime;
    std::shared_ptr<Kelm::Session> session;

    explicit WatchedRace(int riders) {
        GameBoot::Boot(runtime);
        if (RemoteAssetManager* assets = RemoteAssetManager::Instance())
            runtime.Destroy(*assets);
        runtime.RunFrames(5);
        Vendor& store = *Vendor::Instance();
        LoadTestMapRecords(store);
        store.myPlayerData = std::make_shared<Kelm::PlayerData>();
        store.myPlayerData->campaign.teamId = "team-0";
        std::vector<std::shared_ptr<Kelm::Rider>> entrants;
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
        World& world = *World::Instance();
        session = world.StartRacing(store.races.Get("HighRidge-Classic"), nullptr, entrants, 36000,
                                    Kelm::Weather::Clear, 0, 0, 1, 0, 10);
        for (int frames = 0;
             session && !(session->loaded && !world.SceneLoading) && frames < 100000; ++frames)
            runtime.Step();
        world.RollOut();
        runtime.RunFrames(WarmUpFrames);
    }

    // Switches the director and every vehicle of the convoy on or off.
    void Broadcast(bool on) {
        if (CameraManager* cameras = CameraManager::Instance())
            cameras->TVMode = on;
        for (const auto& car : session->cars)
            if (car)
                car->gameObject->SetActive(on);
        for (const auto& moto : session->motos)
            if (moto)
                moto->gameObject->SetActive(on);
        for (const auto& heli : runtime.FindObjectsOfType<HelicopterTV>(true))
            heli->gameObject->SetActive(on);
    }
};

WatchedRace& Race() {
    static WatchedRace race(150);
    return race;
}

void RaceFrame(benchmark::State& state) {
    WatchedRace& race = Race();
    race.Broadcast(state.range(0) != 0);
    for (auto _ : state)
        race.runtime.Step();
    race.Broadcast(true);
    state.counters["motos"] = static_cast<double>(race.session->motos.size());
}
BENCHMARK(RaceFrame)
    ->ArgName("broadcast")
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(600);

void DirectorStep(benchmark::State& state) {
    WatchedRace& race = Race();
    CameraManager& cameras = *CameraManager::Instance();
    cameras.TVMode = true;
    for (auto _ : state)
        cameras.UpdateDirector();
    benchmark::DoNotOptimize(race.session);
}
BENCHMARK(DirectorStep)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
