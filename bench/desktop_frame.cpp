// Frames per second of the desktop back end under SDL's offscreen driver (Mesa's software
// OpenGL), beside the headless frame cost of the same scene: the start screen, and a test map
// (height-field ground, a road ribbon, 150 rider meshes in a bunch) seen by one camera. The
// bunch's riders are the procedural mesh, the rider model's rest mesh with its bike, or the
// model skinned to a skeleton of objects, each rider at its own point of the pedal stroke
// with its own body shape.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <fstream>

#include "Scripts/Core/GameBoot.h"
#include "engine/Desktop/DesktopBackEnd.h"
#include "engine/Engine.h"
#include "engine/Render/BoneBinding.h"
#include "engine/Render/BuiltinMeshes.h"
#include "engine/Render/Camera.h"
#include "engine/Render/LODGroup.h"
#include "engine/Render/Light.h"
#include "engine/Render/MeshFilter.h"
#include "engine/Render/MeshRenderer.h"
#include "engine/Render/ModelLibrary.h"
#include "engine/Render/ModelPose.h"
#include "engine/Render/SkinnedMeshRenderer.h"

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
// kit parts) with its bike frame beside it, drawn as it rests or skinned.
enum class Body { Procedural, Model, Skinned };

// A rider as the race has it: its body's three levels of detail in a level-of-detail group
// (the template's four levels and screen heights) skinned to one skeleton of objects like the
// model's, posed at `phase` of the pedal stroke, with its belly and height shapes set from
// `shape` (0..1).
void Skinned(Engine::Runtime& runtime, Engine::GameObject& rider, float phase, float shape,
             const Engine::Color& color) {
    const auto model = Engine::ModelLibrary::Shared("rider");
    auto armature = Engine::BoneBinding::MakeSkeleton(*model, rider.transform);
    auto group = rider.AddComponent<Engine::LODGroup>();
    const std::pair<const char*, float> levels[] = {
        {"Rider", 0.1f}, {"RiderLOD2", 0.04f}, {"RiderLOD3", 0.015f}, {"RiderLOD3", 0.005f}};
    for (const auto& [node, height] : levels) {
        auto body = runtime.CreateObject(node, &rider.transform);
        auto renderer = body->AddComponent<Engine::SkinnedMeshRenderer>();
        renderer->model = "rider";
        renderer->sharedMesh = Engine::ModelLibrary::SharedMesh("rider", node);
        renderer->rootBone = armature;
        renderer->OwnMaterial()->color = color;
        renderer->BindBones();
        for (const char* name : {"belly", "height"})
            renderer->SetBlendShapeWeight(renderer->sharedMesh->GetBlendShapeIndex(name),
                                          100.0f * shape);
        group->lods.push_back({height, {Engine::Handle<Engine::Renderer>(renderer)}});
    }
    Engine::ModelPose pose = Engine::ModelPose::Rest(*model);
    if (const auto* pedalling = model->FindClip("Pedalling"))
        pose.Sample(*pedalling, phase * pedalling->length);
    for (int bone : model->bones)
        if (Engine::Transform* t = rider.transform.Find(model->NodePath(bone)))
            t->SetLocalRotation(pose.rotations[static_cast<std::size_t>(bone)]);
}

// The rider's bike as the race has it: frame and two wheels in a level-of-detail group of
// their own, at each level the model's version of that level, or the next finer one where the
// model has none (a model without coarser bikes and wheels draws them whole at every level).
void BikeWithWheels(Engine::Runtime& runtime, Engine::GameObject& rider,
                    const Engine::Color& color) {
    auto bike = runtime.CreateObject("Bike", &rider.transform);
    auto group = bike->AddComponent<Engine::LODGroup>();
    const struct {
        float height;
        const char* frame;
        const char* wheel;
    } levels[] = {{0.1f, "Bike", "Wheel"},
                  {0.03f, "BikeLOD2", "WheelLOD2"},
                  {0.005f, "BikeLOD2", "WheelLOD3"}};
    std::shared_ptr<Engine::Mesh> frame, wheel;
    for (const auto& level : levels) {
        if (auto mesh = Engine::ModelLibrary::SharedMesh("rider", level.frame))
            frame = mesh;
        if (auto mesh = Engine::ModelLibrary::SharedMesh("rider", level.wheel))
            wheel = mesh;
        Engine::LODGroup::LOD lod{level.height, {}};
        const std::pair<std::shared_ptr<Engine::Mesh>, Engine::Vector3> parts[] = {
            {frame, {0, 0, 0}}, {wheel, {0, 0.34f, 0.6f}}, {wheel, {0, 0.34f, -0.41f}}};
        for (const auto& [mesh, at] : parts) {
            auto part = runtime.CreateObject(level.frame, &bike->transform);
            part->transform.SetLocalPosition(at);
            part->AddComponent<Engine::MeshFilter>()->mesh = mesh;
            auto renderer = part->AddComponent<Engine::MeshRenderer>();
            renderer->OwnMaterial()->color = color;
            lod.renderers.emplace_back(renderer);
        }
        group->lods.push_back(lod);
    }
}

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
        if (body == Body::Skinned && modelBody && modelBike) {
            auto rider = runtime.CreateObject("Rider" + std::to_string(i));
            rider->transform.SetPosition(at);
            Skinned(runtime, *rider, static_cast<float>(i % 12) / 12.0f,
                    static_cast<float>(i % 5) / 4.0f, color);
            BikeWithWheels(runtime, *rider, color);
        } else if (body == Body::Model && modelBody && modelBike) {
            Drawn(runtime, "Rider" + std::to_string(i), modelBody, at, color);
            Drawn(runtime, "Bike" + std::to_string(i), modelBike, at, color);
        } else {
            Drawn(runtime, "Rider" + std::to_string(i), procedural, at, color);
        }
    }
}

// With TAVRIN_PICTURES_OUT=folder, the case's last frame is kept there as `name`.png.
void KeepPicture(Engine::Runtime& runtime, Engine::DesktopBackEnd& backEnd, const char* name) {
    const char* folder = std::getenv("TAVRIN_PICTURES_OUT");
    if (folder == nullptr)
        return;
    backEnd.CaptureNextFrame();
    runtime.Step();
    if (auto picture = backEnd.TakeCapture())
        if (auto png = Engine::Png::Encode(*picture); png.Ok())
            std::ofstream(std::string(folder) + "/" + name + ".png", std::ios::binary)
                .write(reinterpret_cast<const char*>(png.Value().data()),
                       static_cast<std::streamsize>(png.Value().size()));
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
    state.counters["draws"] = backEnd->LastFrame().drawCalls;
    KeepPicture(runtime, *backEnd, "riders150model");
}
BENCHMARK(Riders150ModelWindow)->Unit(benchmark::kMillisecond)->UseRealTime();

void Riders150SkinnedWindow(benchmark::State& state) {
    Engine::Runtime runtime;
    auto backEnd = Window(runtime, state);
    if (!backEnd)
        return;
    TestMap(runtime, Body::Skinned);
    Frames(state, runtime);
    state.counters["drawn"] = backEnd->LastFrame().renderers;
    state.counters["draws"] = backEnd->LastFrame().drawCalls;
    KeepPicture(runtime, *backEnd, "riders150skinned");
}
BENCHMARK(Riders150SkinnedWindow)->Unit(benchmark::kMillisecond)->UseRealTime();

void Riders150Headless(benchmark::State& state) {
    Engine::Runtime runtime;
    TestMap(runtime);
    Frames(state, runtime);
}
BENCHMARK(Riders150Headless)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
