// Frames per second of the desktop back end under SDL's offscreen driver (Mesa's software
// OpenGL), beside the headless frame cost of the same scene: the start screen, and a test map
// (height-field ground, a road ribbon, 150 rider meshes in a bunch) seen by one camera.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>

#include "Scripts/Core/GameBoot.h"
#include "engine/Desktop/DesktopBackEnd.h"
#include "engine/Engine.h"
#include "engine/Render/BuiltinMeshes.h"
#include "engine/Render/Camera.h"
#include "engine/Render/Light.h"
#include "engine/Render/MeshFilter.h"
#include "engine/Render/MeshRenderer.h"
#include "engine/Render/ModelLibrary.h"

namespace {

std::unique_ptr<Engine::DesktopBackEnd> Window(Engine::Runtime& runtime, benchmark::State& state) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    Engine::DesktopBackEnd::Options options;
    options.audio = false;
    options.window.vsync = false;
    std::string error;
    auto backEnd = Engine::DesktopBackEnd::Start(runtime, options, error);
    if (!backEnd)
        state.SkipWithError(("no OpenGL: " + error).c_str());
    return backEnd;
}

void Drawn(Engine::Runtime& runtime, const std::string& name,
           const std::shared_ptr<Engine::Mesh>& mesh, const Engine::Vector3& at,
           const Engine::Color& color) {
    auto object = runtime.CreateObject(name);
    object->transform.SetPosition(at);
    object->AddComponent<Engine::MeshFilter>()->mesh = mesh;
    object->AddComponent<Engine::MeshRenderer>()->OwnMaterial()->color = color;
}

// The bunch's rider: the built-in procedural mesh, or the rider model's close body (skin and
// kit parts) with its bike frame beside it.
enum class Body { Procedural, Model };

void TestMap(Engine::Runtime& runtime, Body body = Body::Procedural) {
    auto cameraObject = runtime.CreateObject("Main Camera");
    cameraObject->tag = Engine::Camera::MainCameraTag;
    cameraObject->transform.SetPosition({6, 5, -12});
    cameraObject->transform.LookAt({0, 0, 25});
    cameraObject->AddComponent<Engine::Camera>()->farClipPlane = 2000.0f;
    auto sun = runtime.CreateObject("Sun");
    sun->transform.SetEulerAngles({50, 30, 0});
    sun->AddComponent<Engine::Light>();
    const int n = 64;
    std::vector<float> heights(n * n);
    for (int z = 0; z < n; ++z)
        for (int x = 0; x < n; ++x)
            heights[static_cast<std::size_t>(z * n + x)] =
                3.0f * std::sin(x * 0.2f) * std::cos(z * 0.15f) - 1.0f;
    Drawn(runtime, "Terrain", Engine::BuiltinMeshes::HeightField(heights, n, n, 8.0f),
          {-256, -0.5f, -100}, {0.35f, 0.55f, 0.3f, 1});
    std::vector<Engine::Vector3> road;
    for (int i = 0; i <= 100; ++i)
        road.emplace_back(std::sin(i * 0.05f) * 3.0f, 0.0f, i * 4.0f - 50.0f);
    Drawn(runtime, "Road", Engine::BuiltinMeshes::RoadRibbon(road, 6.0f), {0, 0, 0},
          {0.25f, 0.25f, 0.27f, 1});
    const auto procedural = Engine::BuiltinMeshes::Rider();
    const auto modelBody = Engine::ModelLibrary::SharedMesh("rider", "Rider");
    const auto modelBike = Engine::ModelLibrary::SharedMesh("rider", "Bike");
    for (int i = 0; i < 150; ++i) {
        const Engine::Vector3 at{static_cast<float>(i % 6) * 0.8f - 2.0f, 0.0f,
                                 static_cast<float>(i / 6) * 1.6f};
        const Engine::Color color{0.8f, 0.1f + 0.005f * static_cast<float>(i), 0.1f, 1};
        if (body == Body::Model && modelBody && modelBike) {
            Drawn(runtime, "Rider" + std::to_string(i), modelBody, at, color);
            Drawn(runtime, "Bike" + std::to_string(i), modelBike, at, color);
        } else {
            Drawn(runtime, "Rider" + std::to_string(i), procedural, at, color);
        }
    }
}

void Frames(benchmark::State& state, Engine::Runtime& runtime) {
    runtime.RunFrames(5);
    for (auto _ : state)
        runtime.Step();
    state.SetItemsProcessed(state.iterations());
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void StartScreenWindow(benchmark::State& state) {
    Engine::Runtime runtime;
    auto backEnd = Window(runtime, state);
    if (!backEnd || !GameBoot::Boot(runtime))
        return;
    Frames(state, runtime);
}
BENCHMARK(StartScreenWindow)->Unit(benchmark::kMillisecond)->UseRealTime();

void StartScreenHeadless(benchmark::State& state) {
    Engine::Runtime runtime;
    if (!GameBoot::Boot(runtime))
        return;
    Frames(state, runtime);
}
BENCHMARK(StartScreenHeadless)->Unit(benchmark::kMillisecond)->UseRealTime();

void Riders150Window(benchmark::State& state) {
    Engine::Runtime runtime;
    auto backEnd = Window(runtime, state);
    if (!backEnd)
        return;
    TestMap(runtime);
    Frames(state, runtime);
    state.counters["drawn"] = backEnd->LastFrame().renderers;
}
BENCHMARK(Riders150Window)->Unit(benchmark::kMillisecond)->UseRealTime();

void Riders150ModelWindow(benchmark::State& state) {
    Engine::Runtime runtime;
    auto backEnd = Window(runtime, state);
    if (!backEnd)
        return;
    TestMap(runtime, Body::Model);
    Frames(state, runtime);
    state.counters["drawn"] = backEnd->LastFrame().renderers;
}
BENCHMARK(Riders150ModelWindow)->Unit(benchmark::kMillisecond)->UseRealTime();

void Riders150Headless(benchmark::State& state) {
    Engine::Runtime runtime;
    TestMap(runtime);
    Frames(state, runtime);
}
BENCHMARK(Riders150Headless)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
