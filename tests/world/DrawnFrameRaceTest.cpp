// A race fast-forwarded through the loop's Advance works out what only shows (poses, wheels,
// the crank) once a drawn frame: each drawn frame must show what it would at real time, the
// pose of the clips' current time and wheels turned by all the road ridden since the last.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "BootedGame.h"
#include "Scripts/Content/PlayerData.h"
#include "Scripts/Content/Race.h"
#include "Scripts/Content/Rider.h"
#include "Scripts/Content/Team.h"
#include "Scripts/Core/Vendor.h"
#include "Scripts/Presentation/BikeCrank.h"
#include "Scripts/Presentation/CustomIK.h"
#include "Scripts/Presentation/RiderAnimation.h"
#include "Scripts/Riders/RiderController.h"
#include "Scripts/World/Player.h"
#include "Scripts/World/SessionRacing.h"
#include "Scripts/World/World.h"
#include "WorldFixture.h"
#include "engine/Animation/Animation.h"
#include "engine/Render/ModelLibrary.h"
#include "engine/Render/ModelPose.h"
#include "engine/UI/UI.h"
#include "support/FrameWait.h"
#include "support/TestMapRecords.h"

namespace {

using Engine::Quaternion;

constexpr float Frame = 1.0f / 60.0f;
constexpr const char* Knee =
    "Character/ArmatureContainer/Armature/root/pelvis.L/upperleg01.L/upperleg02.L/lowerleg02.L";
constexpr const char* Crank = "Character/BikeContainer/Bike/Bike/Crank";

class DrawnFrameRace : public ::testing::Test {
protected:
    static inline std::unique_ptr<Engine::Runtime> runtime;
    static inline std::shared_ptr<Kelm::SessionRacing> session;

    static void SetUpTestSuite() {
        runtime = std::make_unique<Engine::Runtime>();
        ASSERT_TRUE(BootToStartMenu(*runtime));
        Vendor& store = *Vendor::Instance();
        LoadTestMapRecords(store);
        store.myPlayerData = std::make_shared<Kelm::PlayerData>();
        store.myPlayerData->campaign.teamId = "career";
        StoreCareerAndRivalTeams(store);
        std::vector<std::shared_ptr<Kelm::Rider>> entrants;
        for (const char* id : {"me-0001", "mate-0002", "rival-0003"})
            entrants.push_back(AddStoredRider(store, id, id[0] == 'r' ? "rival" : "career"));
        World& world = *World::Instance();
        session =
            world.StartRacing(store.races.Get("HighRidge-Classic"), entrants[0], entrants, 36000,
                              Kelm::Weather::Clear, 0, 0, 0.8f, 0, 30 / World::WorldMeterFactor);
        ASSERT_TRUE(session);
        ASSERT_TRUE(RunFramesUntil(
            *runtime, [&] { return session->loaded && !world.SceneLoading; }, 5000));
        Engine::Handle<Engine::GameObject> start =
            runtime->Find("GameUI/Rollout/StartRacingButton");
        ASSERT_TRUE(start && start->GetComponent<Engine::Button>()->Press());
        Player* mate = Rider("mate-0002");
        ASSERT_NE(mate, nullptr);
        ASSERT_TRUE(RideUntil(
            *runtime, [&] { return mate->riderController->IsMoving(); }, 20));
        // Watched, so the race camera draws it; ridden up to speed.
        session->SetActivePlayer(mate->SelfAs<Player>());
        RideUntil(
            *runtime, [] { return false; }, 4.0f);
    }
    static void TearDownTestSuite() {
        Engine::Time::SetTimeScale(1.0f);
        if (World* world = World::Instance()) {
            world->QuitGame();
            RunFramesUntil(
                *runtime, [&] { return !world->Unloading(); }, 5000);
        }
        session.reset();
        runtime.reset();
    }
    void TearDown() override { Engine::Time::SetTimeScale(1.0f); }

    static Player* Rider(const std::string& id) {
        for (const Engine::Handle<Player>& p : session->players)
            if (p && p->rider && p->rider->id == id)
                return p.Get();
        return nullptr;
    }
};

}  // namespace

TEST_F(DrawnFrameRace, DrawnFramesShowThePosesAndWheelsOfRealTimeAtAnyTimeScale) {
    Player* mate = Rider("mate-0002");
    ASSERT_NE(mate, nullptr);
    RiderController& controller = *mate->riderController;
    Engine::Animation* clips =
        mate->transform->Find("Character")->gameObject->GetComponent<Engine::Animation>().Get();
    ASSERT_NE(clips, nullptr);
    const Engine::AnimationState* pedalling = clips->GetState("Pedalling");
    Engine::Transform* knee = mate->transform->Find(Knee);
    Engine::Transform* wheel = mate->transform->Find(RiderController::BackWheelPath);
    Engine::Transform* crankPart = mate->transform->Find(Crank);
    ASSERT_TRUE(pedalling && knee && wheel && crankPart);
    const BikeCrank* crank = crankPart->gameObject->GetComponent<BikeCrank>().Get();
    ASSERT_NE(crank, nullptr);
    std::shared_ptr<const Engine::ModelFile> model = Engine::ModelLibrary::Shared("rider");
    ASSERT_TRUE(model);
    const auto kneeNode = static_cast<std::size_t>(model->FindNode("lowerleg02.L"));
    // The knee as the clips pose it: the leg IK held off.
    std::vector<Engine::Handle<CustomIK>> legIK;
    for (const Engine::Handle<CustomIK>& ik : mate->gameObject->GetComponentsInChildren<CustomIK>())
        if (ik->limb == CustomIK::Limb::Legs) {
            ik->isEnabled = false;
            legIK.push_back(ik);
        }
    // The road ridden in every frame, drawn or not.
    float ridden = 0;
    const int sum = runtime->AddFrameEndHook([&] { ridden += controller.displacement; });

    struct Case {
        float scale;
        int framesPerDraw;
    };
    for (const Case c : {Case{1.0f, 1}, Case{20.0f, 20}, Case{7.0f, 7}}) {
        SCOPED_TRACE(testing::Message() << c.scale << "x");
        Engine::Time::SetTimeScale(c.scale);
        int posed = 0;
        float total = 0;
        for (int draw = 0; draw < 12; ++draw) {
            ridden = 0;
            const Quaternion wheelBefore = wheel->LocalRotation();
            ASSERT_EQ(runtime->Advance(Frame), c.framesPerDraw);
            // The wheel turned by all the road ridden since the last drawn frame, about its
            // axle: one turn of the sum, to the rounding of many small ones.
            const float radius = RiderController::WheelRadius * std::abs(wheel->LossyScale().y);
            const Quaternion expected =
                wheelBefore *
                Quaternion::Euler(-ridden / radius * Engine::Mathf::Rad2Deg, 0.0f, 0.0f);
            EXPECT_LT(Quaternion::Angle(wheel->LocalRotation(), expected), 0.5f) << draw;
            total += ridden;
            // The crank shows the angle it has come to.
            EXPECT_LT(Quaternion::Angle(crankPart->LocalRotation(),
                                        Quaternion::Euler(crank->angle, 0.0f, 0.0f)),
                      0.1f)
                << draw;
            // The knee shows the clip that leads the stroke at its time now, not at an earlier
            // frame's: seated the pedalling clip, standing the expression.
            if (!clips->SampledLastFrame() || !(controller.NetWpkg() > 0.1f))
                continue;
            const RiderAnimation& body = *mate->GetComponent<RiderAnimation>();
            const Engine::AnimationState* leading = pedalling;
            if (body.pedalMode == PedalMode::OutOfSaddle || body.pedalMode == PedalMode::Sprint)
                leading = clips->GetState(body.lastExpClip);
            if (leading == nullptr || !leading->enabled || leading->weight < 1.0f)
                continue;  // fading between expressions
            Engine::ModelPose pose = Engine::ModelPose::Rest(*model);
            pose.Sample(*leading->clip.ModelClip(), leading->clip.ClipTime(leading->time));
            EXPECT_LT(Quaternion::Angle(knee->LocalRotation(), pose.rotations[kneeNode]), 0.5f)
                << draw;
            ++posed;
        }
        EXPECT_GT(total, 0.0f) << "the rider rode on";
        EXPECT_GE(posed, 3) << "the watched rider was drawn pedalling";
    }
    runtime->RemoveHook(sum);
    for (const Engine::Handle<CustomIK>& ik : legIK)
        ik->isEnabled = true;
}
