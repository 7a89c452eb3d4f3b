// The cost of a rider's body each frame, for a bunch of 150: sampling the pedalling and
// expression clips into the skeleton, the two arms' IK, and skinning the mesh on the CPU at
// each level of detail (the anchor the GPU path is measured against).
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/Animation/Animation.h"
#include "engine/Animation/TwoBoneSolver.h"
#include "engine/Core/Runtime.h"
#include "engine/Render/Camera.h"
#include "engine/Render/MeshRenderer.h"
#include "engine/Render/ModelPose.h"
#include "engine/Services/ContentIndex.h"

namespace {

using namespace Engine;

constexpr int Riders = 150;

const ModelFile& Rider() {
    static const ModelFile model = [] {
        auto loaded =
            ModelFile::Load((ContentIndex::DefaultRoot() / "models" / "rider.glb").string());
        if (!loaded.Ok())
            throw std::runtime_error(loaded.Error());
        return std::move(loaded).Value();
    }();
    return model;
}

// Clips and bones' matrices of 150 riders, each at its own phase.
void Animate(benchmark::State& state) {
    const ModelFile& model = Rider();
    const ModelFile::Clip& pedalling = *model.FindClip("Pedalling");
    const ModelFile::Clip& expression = *model.FindClip("PexEffort1");
    std::vector<ModelPose> poses(Riders, ModelPose::Rest(model));
    float time = 0.0f;
    for (auto _ : state) {
        time += 1.0f / 60.0f;
        for (int r = 0; r < Riders; ++r) {
            ModelPose& pose = poses[static_cast<std::size_t>(r)];
            pose.Sample(pedalling, time + r * 0.37f);
            pose.Sample(expression, time + r * 0.21f);
            benchmark::DoNotOptimize(pose.SkinMatrices(model));
        }
    }
    state.SetItemsProcessed(state.iterations() * Riders);
}
BENCHMARK(Animate)->Unit(benchmark::kMicrosecond);

// 150 riders' skeletons as objects, each animated by its clip player in the frame loop: the
// base expression, the pedal stroke, an expression and its head clip, blended by layer into
// the bones' transforms. Range 1: every rider seen by the camera (all sampled); range 0: none
// seen (the clips keep time, no pose is written). The anchor in the same run is Animate above
// (the same clips sampled straight into poses) and EmptyFrame below (the frame loop alone).
struct Peloton {
    Runtime runtime;
    std::vector<Animation*> players;

    explicit Peloton(bool seen) {
        const ModelFile& model = Rider();
        for (int r = 0; r < Riders; ++r) {
            Handle<GameObject> character = runtime.CreateObject("Character");
            character->transform.SetPosition({(r % 10) * 1.0f, 0, (r / 10) * 2.0f + 5});
            Handle<GameObject> container =
                runtime.CreateObject("ArmatureContainer", &character->transform);
            std::vector<GameObject*> made(model.nodes.size(), nullptr);
            for (std::size_t n = 0; n < model.nodes.size(); ++n) {
                const ModelFile::Node& node = model.nodes[n];
                if (node.mesh >= 0)
                    continue;
                const auto parent = static_cast<std::size_t>(node.parent);
                made[n] = runtime
                              .CreateObject(node.name, node.parent >= 0 && made[parent]
                                                           ? &made[parent]->transform
                                                           : &container->transform)
                              .Get();
            }
            runtime.CreateObject("Body", &character->transform)->AddComponent<MeshRenderer>();
            Animation* animation = character->AddComponent<Animation>().Get();
            animation->model = "rider";
            animation->modelRoot = "ArmatureContainer";
            animation->culling = Animation::Culling::BasedOnRenderers;
            players.push_back(animation);
        }
        if (seen) {
            Handle<GameObject> eye = runtime.CreateObject("Eye");
            eye->transform.SetPosition({5, 8, -20});
            eye->transform.SetForward(Vector3(0, -0.3f, 1));
            eye->AddComponent<Camera>()->fieldOfView = 90;
        }
        runtime.Step(1.0f / 60.0f);
        int r = 0;
        for (Animation* a : players) {
            a->GetState("BaseExpression")->layer = -10;
            a->GetState("PexEffort1")->layer = 2;
            a->GetState("PexEffort1Head")->layer = 5;
            for (const char* clip : {"BaseExpression", "Pedalling", "PexEffort1", "PexEffort1Head"})
                a->PlayFrom(clip, (r % 7) / 7.0f);
            a->GetState("Pedalling")->speed = 1.5f;
            ++r;
        }
    }
};

void AnimateBones(benchmark::State& state) {
    Peloton peloton(state.range(0) != 0);
    for (auto _ : state)
        peloton.runtime.Step(1.0f / 60.0f);
    int sampled = 0;
    for (const Animation* a : peloton.players)
        sampled += a->SampledLastFrame() ? 1 : 0;
    state.counters["sampled"] = sampled;
    state.SetItemsProcessed(state.iterations() * Riders);
}
BENCHMARK(AnimateBones)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

// The same objects with no clip player: what the frame loop costs without animation.
void EmptyFrame(benchmark::State& state) {
    Peloton peloton(true);
    for (Animation* a : peloton.players)
        a->SetEnabled(false);
    for (auto _ : state)
        peloton.runtime.Step(1.0f / 60.0f);
    state.SetItemsProcessed(state.iterations() * Riders);
}
BENCHMARK(EmptyFrame)->Unit(benchmark::kMicrosecond);

// Both arms of 150 riders reaching for the hoods.
void ArmIK(benchmark::State& state) {
    const Vector3 shoulder{0.19f, 1.35f, 0.11f}, elbow{0.21f, 1.12f, 0.28f},
        hand{0.21f, 0.98f, 0.5f};
    float wobble = 0.0f;
    for (auto _ : state) {
        wobble += 0.001f;
        for (int r = 0; r < Riders * 2; ++r) {
            const Vector3 target{0.21f, 0.99f + wobble * 0.01f, 0.52f};
            benchmark::DoNotOptimize(
                TwoBoneSolver::Solve(shoulder, elbow, hand, target, {0.4f, 1.2f, 0.2f}));
        }
    }
    state.SetItemsProcessed(state.iterations() * Riders);
}
BENCHMARK(ArmIK)->Unit(benchmark::kMicrosecond);

// Skinning one level of detail's mesh for 150 riders on the CPU: 0 the close mesh, 2 the far.
void SkinOnCpu(benchmark::State& state) {
    const ModelFile& model = Rider();
    const char* names[] = {"Rider", "RiderLOD2", "RiderLOD3"};
    const Mesh& mesh = *model.meshes[static_cast<std::size_t>(
        model.nodes[static_cast<std::size_t>(model.FindNode(names[state.range(0)]))].mesh)];
    ModelPose pose = ModelPose::Rest(model);
    pose.Sample(*model.FindClip("Pedalling"), 0.3f);
    const std::vector<Matrix4x4> skin = pose.SkinMatrices(model);
    for (auto _ : state) {
        for (int r = 0; r < Riders; ++r)
            benchmark::DoNotOptimize(ModelPose::Skin(mesh, mesh.vertices, skin));
    }
    state.SetItemsProcessed(state.iterations() * Riders);
    state.counters["vertices"] = static_cast<double>(mesh.vertices.size());
}
BENCHMARK(SkinOnCpu)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
