// The cost of the rider rig's per-frame corrections for a bunch of 150: the IK of both arms and
// legs, a copied skeleton following the body's (as a garment's does), the body morphs and the
// crank, run through the frame loop. The anchor is the same bunch with those components
// switched off, in the same run: the difference is their cost.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "Scripts/Content/Rider.h"
#include "Scripts/Presentation/ArmatureDeepCopy.h"
#include "Scripts/Presentation/BikeCrank.h"
#include "Scripts/Presentation/CustomIK.h"
#include "Scripts/Presentation/RiderMorphs.h"
#include "Scripts/Riders/RiderAI.h"
#include "Scripts/Riders/RiderController.h"
#include "Scripts/World/Player.h"
#include "engine/Engine.h"
#include "engine/Render/Camera.h"
#include "engine/Services/ContentIndex.h"

namespace {

using namespace Engine;

constexpr int Riders = 150;

// 150 riders of the rider template in the game's base scene, in a grid a camera sees whole,
// each with a copy of its skeleton that follows the body.
struct Bunch {
    Runtime runtime;
    std::vector<Handle<GameObject>> riders;

    Bunch() {
        runtime.Scenes().IndexContentFolder(ContentIndex::DefaultRoot());
        if (!runtime.Scenes().LoadScene("Game"))
            throw std::runtime_error("no base scene");
        runtime.Step();
        Handle<GameObject> eye = runtime.CreateObject("BenchCamera");
        eye->AddComponent<Camera>();
        eye->transform.SetPositionAndRotation(Vector3(0, 40, -30),
                                              Quaternion::LookRotation(Vector3(0, -40, 45)));
        for (int r = 0; r < Riders; ++r) {
            Handle<GameObject> rider = runtime.Scenes().Instantiate("RiderNew");
            rider->transform.SetPosition(Vector3((r % 15) * 1.2f - 9.0f, 0, (r / 15) * 2.5f));
            rider->GetComponent<RiderController>()->SetEnabled(false);
            rider->GetComponent<RiderAI>()->SetEnabled(false);
            auto record = std::make_shared<Kelm::Rider>();
            record->id = "bench-" + std::to_string(r);
            record->morphs = {{"weight", 0.3f}, {"height", 0.6f}};
            rider->GetComponent<Player>()->IdentifyAs(record, nullptr, Kelm::Discipline::Road, {});
            Transform* character = rider->transform.Find("Character");
            Transform* armature = rider->transform.Find("Character/ArmatureContainer/Armature");
            Handle<GameObject> copy =
                runtime.Scenes().Instantiate(*armature->gameObject, character);
            auto follow = copy->AddComponent<ArmatureDeepCopy>();
            follow->sourceTransform = armature->gameObject->Self();
            follow->renderer =
                rider->transform.Find("Character/Rider")->gameObject->GetComponent<Renderer>();
            riders.push_back(rider);
        }
        runtime.Step(1.0f / 60.0f);
    }

    void Switch(bool on) {
        for (const Handle<GameObject>& rider : riders) {
            for (const auto& ik : rider->GetComponentsInChildren<CustomIK>(true))
                ik->SetEnabled(on);
            for (const auto& copy : rider->GetComponentsInChildren<ArmatureDeepCopy>(true))
                copy->SetEnabled(on);
            for (const auto& crank : rider->GetComponentsInChildren<BikeCrank>(true))
                crank->SetEnabled(on);
            rider->GetComponent<RiderMorphs>()->SetEnabled(on);
        }
    }
};

Bunch& SharedBunch() {
    static Bunch bunch;
    return bunch;
}

// Frames of the bunch: with the rig's corrections (1) and without them (0, the anchor).
void RigFrame(benchmark::State& state) {
    Bunch& bunch = SharedBunch();
    bunch.Switch(state.range(0) != 0);
    for (auto _ : state)
        bunch.runtime.Step(1.0f / 60.0f);
    state.SetItemsProcessed(state.iterations() * Riders);
    bunch.Switch(true);
}
BENCHMARK(RigFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
