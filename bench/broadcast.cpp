// The broadcast's cost per frame in a 150-rider race on the test map, followed as the team
// car so that the director is in charge: the whole frame with the director and the convoy
// (team car, helicopter, motorbikes) against the same frame with them switched off, and the
// director's own step alone.
// Run with TAVRIN_LOG_QUIET=1 to keep the log out of the figures.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "support/RaceField.h"

#include "Scripts/Presentation/CameraManager.h"
#include "Scripts/Presentation/Car.h"
#include "Scripts/Presentation/HelicopterTV.h"
#include "Scripts/Presentation/Moto.h"
#include "Scripts/World/Session.h"
#include "Scripts/World/World.h"
#include "engine/Engine.h"

namespace {

constexpr int WarmUpFrames = 60 * 30;  // half a minute into the race: groups, motorbikes

// A 150-rider race rolled out and ridden for half a minute.
struct WatchedRace : RaceField {
    explicit WatchedRace(int riders) : RaceField(riders, WarmUpFrames) {}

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
