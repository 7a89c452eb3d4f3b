// The riders' bodies and sounds in a booted race, on the frame loop: the pedalling clip on
// the skeleton at each rider's cadence, unmounted riders at the start, the drivetrain's sound
// at the cadence, and riders with an FTP of 0, a weight of 0 or no cadence that never turn a
// clip, an expression or a sound into something that is not a number. One boot and one short
// race of five riders serve the suite.
#include <gtest/gtest.h>

#include <algorithm>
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
#include "Scripts/Presentation/CustomIK.h"
#include "Scripts/Presentation/RiderAnimation.h"
#include "Scripts/Presentation/RiderSFX.h"
#include "Scripts/Riders/RiderAI.h"
#include "Scripts/Riders/RiderController.h"
#include "Scripts/World/Player.h"
#include "Scripts/World/SessionRacing.h"
#include "Scripts/World/World.h"
#include "WorldFixture.h"
#include "engine/Animation/Animation.h"
#include "engine/Audio/AudioSource.h"
#include "engine/Render/ModelLibrary.h"
#include "engine/Render/ModelPose.h"
#include "engine/UI/UI.h"
#include "support/FrameWait.h"
#include "support/TestMapRecords.h"

namespace {

constexpr float Frame = 0.05f;

constexpr const char* Knee =
    "Character/ArmatureContainer/Armature/root/pelvis.L/upperleg01.L/upperleg02.L/lowerleg02.L";

class RiderBodyRace : public ::testing::Test {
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
        for (const char* id :
             {"me-0001", "mate-0002", "noftp-0003", "noweight-0004", "nocadence-0005"})
            entrants.push_back(AddStoredRider(store, id, id[0] == 'm' ? "career" : "rival"));
        entrants[2]->stats.ftp = 0;
        entrants[3]->weight = 0;
        World& world = *World::Instance();
        session =
            world.StartRacing(store.races.Get("HighRidge-Classic"), entrants[0], entrants, 36000,
                              Kelm::Weather::Clear, 0, 0, 0.8f, 0, 30 / World::WorldMeterFactor);
        ASSERT_TRUE(session);
        ASSERT_TRUE(RunFramesUntil(
            *runtime, [&] { return session->loaded && !world.SceneLoading; }, 5000));
        runtime->Step(Frame);
    }
    static void TearDownTestSuite() {
        if (World* world = World::Instance()) {
            world->QuitGame();
            RunFramesUntil(
                *runtime, [&] { return !world->Unloading(); }, 5000);
        }
        session.reset();
        runtime.reset();
    }

    static Player* Rider(const std::string& id) {
        for (const Engine::Handle<Player>& p : session->players)
            if (p && p->rider && p->rider->id == id)
                return p.Get();
        return nullptr;
    }
    static bool PressStart() {
        Engine::Handle<Engine::GameObject> start =
            runtime->Find("GameUI/Rollout/StartRacingButton");
        return start && start->GetComponent<Engine::Button>()->Press();
    }
    static void Ride(float seconds) {
        for (int frame = 0; frame < static_cast<int>(seconds / Frame); ++frame) {
            // No cadence at all: the rider's own base cadence is nothing.
            if (Player* p = Rider("nocadence-0005"))
                p->riderController->cadence = 0;
            runtime->Step(Frame);
        }
    }
    static Engine::Animation* Clips(Player& p) {
        Engine::Transform* character = p.transform->Find("Character");
        return character ? character->gameObject->GetComponent<Engine::Animation>().Get() : nullptr;
    }
    static Engine::AudioSource* Source(Player& p, const char* name) {
        Engine::Transform* found = p.transform->Find(std::string("SFX/") + name);
        return found ? found->gameObject->GetComponent<Engine::AudioSource>().Get() : nullptr;
    }
};

TEST_F(RiderBodyRace, RidersStandBesideTheirBikesAtTheStartAndPedalOnTheSkeletonAtTheirCadence) {
    // Lined up and never moved: every rider is shown off the bike.
    Ride(0.5f);
    Player* mate = Rider("mate-0002");
    ASSERT_NE(mate, nullptr);
    RiderAnimation* body = mate->GetComponent<RiderAnimation>().Get();
    ASSERT_NE(body, nullptr);
    Engine::Animation* clips = Clips(*mate);
    ASSERT_NE(clips, nullptr);
    EXPECT_TRUE(body->unmounting);
    EXPECT_TRUE(clips->IsPlaying("UnmountedIdle"));

    ASSERT_TRUE(PressStart());
    ASSERT_TRUE(RideUntil(
        *runtime, [&] { return mate->riderController->IsMoving(); }, 20));
    Ride(1.0f);
    EXPECT_FALSE(body->unmounting);
    EXPECT_TRUE(body->mounting);
    EXPECT_FALSE(clips->IsPlaying("UnmountedIdle"));

    // The mate is the watched rider, drawn by the race camera: its clips are sampled and its
    // knee follows the model's pedal stroke at the pedalling clip's phase.
    session->SetActivePlayer(mate->SelfAs<Player>());
    Ride(3.0f);
    std::shared_ptr<const Engine::ModelFile> model = Engine::ModelLibrary::Shared("rider");
    ASSERT_TRUE(model);
    Engine::Transform* knee = mate->transform->Find(Knee);
    ASSERT_NE(knee, nullptr);
    const Engine::AnimationState* pedalling = clips->GetState("Pedalling");
    ASSERT_NE(pedalling, nullptr);
    // The legs' IK bends the knee after the clips, towards the pedals; with it held off the
    // knee shows the pose the clips alone give.
    std::vector<Engine::Handle<CustomIK>> legIK;
    for (const Engine::Handle<CustomIK>& ik :
         mate->gameObject->GetComponentsInChildren<CustomIK>()) {
        if (ik->limb == CustomIK::Limb::Legs) {
            ik->isEnabled = false;
            legIK.push_back(ik);
        }
    }
    ASSERT_EQ(legIK.size(), 2u);
    Engine::Transform* entropy = mate->transform->Find("EntropyPoint");
    ASSERT_NE(entropy, nullptr);
    float swayLeft = 0, swayRight = 0;
    int checked = 0;
    float lastPhase = -1;
    for (int frame = 0; frame < 20; ++frame) {
        Ride(Frame);
        if (!clips->SampledLastFrame() || !(mate->riderController->NetWpkg() > 0.1f))
            continue;
        const float rpm = body->AnimationCadence();
        ASSERT_GT(rpm, 30.0f);
        // Eased towards the cadence, the clip runs at it in strokes a second.
        EXPECT_NEAR(pedalling->speed, rpm / 60.0f, 0.1f * rpm / 60.0f);
        // Seated, the stroke moves the knee; standing, the expression does, on the same phase.
        const Engine::AnimationState* leading = pedalling;
        const std::string expression = body->lastExpClip;
        if (body->pedalMode == PedalMode::OutOfSaddle || body->pedalMode == PedalMode::Sprint)
            leading = clips->GetState(expression);
        ASSERT_NE(leading, nullptr) << expression;
        ASSERT_TRUE(leading->enabled) << leading->name;
        Engine::ModelPose pose = Engine::ModelPose::Rest(*model);
        pose.Sample(*leading->clip.ModelClip(), leading->clip.ClipTime(leading->time));
        const Engine::Quaternion expected =
            pose.rotations[static_cast<std::size_t>(model->FindNode("lowerleg02.L"))];
        EXPECT_LT(Engine::Quaternion::Angle(knee->LocalRotation(), expected), 0.5f)
            << frame << " " << leading->name;
        const float apart = leading->NormalizedTime() - pedalling->NormalizedTime();
        EXPECT_NEAR(apart - std::round(apart), 0.0f, 0.02f) << "in phase with the stroke";
        // The sway point swings to each side once a stroke.
        swayLeft = std::min(swayLeft, entropy->LocalPosition().x);
        swayRight = std::max(swayRight, entropy->LocalPosition().x);
        EXPECT_NE(body->PedalDelta(), lastPhase);
        lastPhase = body->PedalDelta();
        ++checked;
    }
    EXPECT_GE(checked, 10) << "the watched rider was drawn and pedalling";
    EXPECT_LT(swayLeft, -0.02f);
    EXPECT_GT(swayRight, 0.02f);
    for (const Engine::Handle<CustomIK>& ik : legIK)
        ik->isEnabled = true;
    // With the IK back on, the knee is bent away from the clip's pose to put the foot on the
    // pedal.
    Ride(Frame);
    Engine::Transform* foot = knee->Find("foot.L");
    Engine::Transform* pedal =
        mate->transform->Find("Character/BikeContainer/Bike/Bike/Crank/PedalL");
    ASSERT_TRUE(foot && pedal);
    EXPECT_LT(Engine::Vector3::Distance(foot->Position(), pedal->Position()), 0.01f);

    // A rider no camera shows bobs not at all and pedals with the legs clip, not the IK; a
    // shown one bobs with the stroke. The same frustum test decides it headless and drawn.
    for (const Engine::Handle<Player>& p : session->players) {
        const RiderAnimation* other = p->GetComponent<RiderAnimation>().Get();
        const bool legs = Clips(*p)->IsPlaying("PedallingLegs");
        if (other->IsIKActive()) {
            EXPECT_FALSE(legs) << p->rider->id;
        } else if (p->riderController->IsMoving()) {
            EXPECT_EQ(other->EffortMotionDelta(), 1.0f) << p->rider->id;
            EXPECT_TRUE(legs) << p->rider->id;
        }
    }
    EXPECT_TRUE(body->IsIKActive());
    EXPECT_LT(body->EffortMotionDelta(), 1.0f);
    EXPECT_GE(body->EffortMotionDelta(), 0.88f);

    // Its drivetrain sounds at the cadence: pitch 1 at 80 rpm.
    Engine::AudioSource* drivetrain = Source(*mate, "Drivetrain");
    ASSERT_NE(drivetrain, nullptr);
    ASSERT_TRUE(drivetrain->clip);
    EXPECT_TRUE(drivetrain->clip->name == "Drivetrain1" || drivetrain->clip->name == "Drivetrain2");
    EXPECT_TRUE(drivetrain->IsPlaying());
    EXPECT_NEAR(drivetrain->pitch, body->AnimationCadence() / 80.0f, 0.05f);
    EXPECT_GT(drivetrain->clip->Length(), 1.0f);
}

TEST_F(RiderBodyRace, NoRiderTurnsAClipAnExpressionOrASoundIntoSomethingThatIsNotANumber) {
    if (!Rider("mate-0002")->riderController->IsMoving()) {
        ASSERT_TRUE(PressStart());
    }
    struct Case {
        const char* rider;
        const char* what;
    } cases[] = {{"noftp-0003", "an FTP of 0"},
                 {"noweight-0004", "a weight of 0"},
                 {"nocadence-0005", "no cadence"},
                 {"me-0001", "no trainer"}};
    for (int second = 0; second < 6; ++second) {
        Ride(1.0f);
        for (const Case& c : cases) {
            Player* p = Rider(c.rider);
            ASSERT_NE(p, nullptr) << c.rider;
            const RiderAnimation* body = p->GetComponent<RiderAnimation>().Get();
            ASSERT_NE(body, nullptr);
            for (float value :
                 {body->AnimationCadence(), body->PedalDelta(), body->EffortMotionDelta(),
                  body->effortScoreTest, body->cadence, p->riderController->sfx.drivetrainPitch,
                  p->riderController->sfx.drivetrainVolume, p->riderController->sfx.freehubPitch})
                ASSERT_TRUE(std::isfinite(value)) << c.what << " after " << second << " s";
            for (const auto& state : {"Pedalling", "PexCasual1", "PexCasual1Head"}) {
                const Engine::AnimationState* s = Clips(*p)->GetState(state);
                ASSERT_NE(s, nullptr);
                ASSERT_TRUE(std::isfinite(s->speed) && std::isfinite(s->time)) << c.what;
            }
            Engine::Transform* knee = p->transform->Find(Knee);
            ASSERT_NE(knee, nullptr);
            const Engine::Quaternion q = knee->LocalRotation();
            ASSERT_TRUE(std::isfinite(q.x + q.y + q.z + q.w)) << c.what;
            for (const char* source : {"Drivetrain", "Freehub", "Derailer", "Wheels"}) {
                const Engine::AudioSource* s = Source(*p, source);
                ASSERT_NE(s, nullptr) << source;
                ASSERT_TRUE(std::isfinite(s->pitch) && std::isfinite(s->volume))
                    << c.what << " " << source;
            }
        }
    }
    // The one that has no cadence coasts: its freehub ticks, its chain is still.
    Player* coasting = Rider("nocadence-0005");
    if (coasting->riderController->IsMoving() && coasting->riderController->speedMph() >= 1) {
        EXPECT_TRUE(Source(*coasting, "Freehub")->IsPlaying());
        EXPECT_FALSE(Source(*coasting, "Drivetrain")->IsPlaying());
    }
}

}  // namespace
