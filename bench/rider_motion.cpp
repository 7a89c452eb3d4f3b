// One frame of 150 computer riders riding the test map's roads: their physiology, speed
// model, mouse, body step and road raycasts, as the headless frame loop runs them. The run
// with no riders is the booted game's own frame, to subtract.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "Scripts/Content/Rider.h"
#include "Scripts/Core/GameBoot.h"
#include "Scripts/Riders/RiderAI.h"
#include "Scripts/Riders/RiderController.h"
#include "Scripts/Riders/RiderEngine.h"
#include "Scripts/Routes/GameSpline.h"
#include "Scripts/Routes/TerrainStreaming.h"
#include "Scripts/World/Player.h"
#include "engine/Engine.h"

namespace {

struct Peloton {
    Engine::Runtime runtime;

    explicit Peloton(int riders) {
        GameBoot::Boot(runtime);
        runtime.Scenes().LoadScene("RidersParadise");
        for (const auto& tile : Kelm::Terrain::TerrainStreaming::Instance()->streamableTerrains)
            runtime.Scenes().LoadScene(tile.regularSceneName);
        std::vector<Engine::Handle<GameSpline>> roads;
        for (const auto& spline : runtime.FindObjectsOfType<GameSpline>()) {
            if (spline->GetSpline().Length() > 300.0f)
                roads.push_back(spline);
        }
        for (int i = 0; i < riders; ++i) {
            auto object = runtime.Scenes().Instantiate("RiderNew");
            auto record = std::make_shared<Kelm::Rider>();
            record->id = "Bench" + std::to_string(i);
            record->firstName = "Bench";
            record->lastName = std::to_string(i);
            record->stats.ftp = 3.5f + 0.01f * static_cast<float>(i);
            auto player = object->GetComponent<Player>();
            player->IdentifyAs(record, nullptr, Kelm::Discipline::Road, {});
            // Every rider places its body on the road, as visible riders do.
            auto controller = object->GetComponent<RiderController>();
            controller->raycastVerticalPosition = true;
            controller->SetupMouse(roads[static_cast<std::size_t>(i) % roads.size()]);
            controller->SetMouseTF(0.002f * static_cast<float>(i / 2));
            object->GetComponent<RiderAI>()->rolledOut = true;
        }
        runtime.Step();
        for (const auto& engine : runtime.FindObjectsOfType<RiderEngine>())
            engine->SetWPKG(3.5f);
        for (int i = 0; i < 60; ++i)
            runtime.Step();
    }
};

void RiderMotionFrame(benchmark::State& state) {
    const int riders = static_cast<int>(state.range(0));
    Peloton peloton(riders);
    for (auto _ : state)
        peloton.runtime.Step();
    state.SetItemsProcessed(state.iterations() * riders);
    // The frame's cost as a share of a 60 Hz frame, and simulated seconds per wall second.
    state.counters["share_of_60Hz_frame"] =
        benchmark::Counter(static_cast<double>(state.iterations()) / 60.0,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["sim_s_per_wall_s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * peloton.runtime.FrameTime(),
                           benchmark::Counter::kIsRate);
}
BENCHMARK(RiderMotionFrame)->Arg(0)->Arg(150)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
