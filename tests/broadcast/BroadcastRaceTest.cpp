// One race watched on television, headless: the High Ridge classic with a small field, the
// player following as the team car so that the broadcast director is in charge from the
// load to the podium. The race is ridden once for the whole suite; each test reads its log of
// what was on air and where the convoy drove.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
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
#include "Scripts/Presentation/Moto.h"
#include "Scripts/Riders/RiderAI.h"
#include "Scripts/Riders/RiderController.h"
#include "Scripts/UI/GameUI.h"
#include "Scripts/World/Player.h"
#include "Scripts/World/Session.h"
#include "Scripts/World/World.h"
#include "engine/Engine.h"
#include "engine/Render/Camera.h"
#include "engine/Spline/SplineFollower.h"
#include "support/TestMapRecords.h"

using Engine::Handle;
using Engine::Vector3;

namespace {

constexpr float Frame = 0.05f;
constexpr int Riders = 6;
constexpr float SkipTo = 0.8f;

// What was on air from a time on: the camera's object name and the shot's rider ("" for
// none).
struct OnAir {
    double time;
    std::string camera;
    std::string subject;
    bool holdWaived;      // a director's cut that needed no hold
    bool director;        // made by the director (else by another part of the game)
    float frontToFinish;  // the front rider's distance to the finish at the cut
};

// Where a vehicle was worst: the largest distance from the road's centre line and the
// smallest distance to a rider's body, over every sampled frame.
struct ConvoyRecord {
    float widestFromCentre = 0;
    float closestToRider = 1e9f;
    int samples = 0;
};

struct Ride {
    Engine::Runtime runtime;
    std::string failure;
    std::vector<OnAir> shots;
    ConvoyRecord cars, motos;
    bool podiumCameraOnAir = false;
    std::string activeAtFinish;
    // After the skip: the team car's lead over the front rider, and the largest gap between a
    // motorbike and the rider it films.
    float carLeadAfterSkip = 0;
    float motoGapAfterSkip = 1e9f;
    int motosAfterSkip = 0;
};

std::string Name(const Player* player) {
    return player != nullptr && player->rider ? player->rider->id : "";
}

float FrontToFinish(const Kelm::Session& session) {
    const Player* front = session.FrontPlayer().Get();
    const RiderController* controller = front ? front->riderController.Get() : nullptr;
    return controller ? controller->_distanceFromFinish.load() : -1;
}

// Samples where every vehicle stands against the road and the riders.
void SampleConvoy(Ride& ride, const Kelm::Session& session) {
    const auto sample = [&](ConvoyRecord& record, const ConvoyVehicle& vehicle) {
        const Engine::SplineFollower* follower = vehicle.mouseController.Get();
        if (follower == nullptr || !vehicle.StartedOff || vehicle.Finished())
            return;
        const Vector3 at = vehicle.transform->Position();
        // Across the road: along the follower's right, which is level.
        const Vector3 right =
            Engine::Quaternion::LookRotation(follower->TravelDirection()) * Vector3::right;
        const float across = std::abs(Vector3::Dot(at - follower->Position(), right));
        record.widestFromCentre = std::max(record.widestFromCentre, across);
        for (const Handle<Player>& handle : session.players) {
            const Player* rider = handle.Get();
            if (rider == nullptr || rider->riderAI->finished)
                continue;
            Vector3 apart = rider->transform->Position() - at;
            apart.y = 0;
            record.closestToRider = std::min(record.closestToRider, apart.Magnitude());
        }
        ++record.samples;
    };
    for (const Handle<Car>& car : session.cars)
        if (const Car* c = car.Get())
            sample(ride.cars, *c);
    for (const Handle<Moto>& moto : session.motos)
        if (const Moto* m = moto.Get())
            sample(ride.motos, *m);
}

bool RideUntil(Ride& ride, const std::function<bool()>& condition, float seconds,
               const std::shared_ptr<Kelm::Session>& session) {
    CameraManager& cameras = *CameraManager::Instance();
    for (int frame = 0; frame < static_cast<int>(seconds / Frame); ++frame) {
        if (condition())
            return true;
        const Engine::Camera* before = cameras.activeCamera.Get();
        const std::size_t cutsBefore = ride.shots.size();
        ride.runtime.Step(Frame);
        const Engine::Camera* after = cameras.activeCamera.Get();
        if (after != nullptr && after != before && ride.shots.size() == cutsBefore)
            ride.shots.push_back({Engine::Time::TimeSinceStart(), after->gameObject->name, "",
                                  false, false, session ? FrontToFinish(*session) : -1});
        if (session && frame % 5 == 0)
            SampleConvoy(ride, *session);
    }
    return condition();
}

std::unique_ptr<Ride> RideTheRace() {
    auto ride = std::make_unique<Ride>();
    Engine::Runtime& runtime = ride->runtime;
    setenv("TAVRIN_BLUETOOTH", "simulated", 1);
    if (!GameBoot::Boot(runtime)) {
        ride->failure = "the game did not boot";
        return ride;
    }
    if (RemoteAssetManager* assets = RemoteAssetManager::Instance())
        runtime.Destroy(*assets);
    World& world = *World::Instance();
    Vendor& store = *Vendor::Instance();
    RideUntil(
        *ride, [&] { return runtime.Scenes().GetSceneByName("StartMenu") != nullptr; }, 600,
        nullptr);
    LoadTestMapRecords(store);
    store.myPlayerData = std::make_shared<Kelm::PlayerData>();
    store.myPlayerData->campaign.teamId = "career";
    std::vector<std::shared_ptr<Kelm::Rider>> entrants;
    for (const char* id : {"career", "rival"}) {
        auto team = std::make_shared<Kelm::Team>();
        team->id = id;
        team->name = std::string(id) + " team";
        store.teams.Set(id, team);
        for (int r = 0; r < Riders / 2; ++r) {
            auto rider = std::make_shared<Kelm::Rider>();
            rider->id = std::string(id) + "-" + std::to_string(r);
            rider->firstName = "First";
            rider->lastName = rider->id;
            rider->teamId = id;
            rider->stats.ftp = 4.0f + 0.4f * static_cast<float>(r);
            store.riders.Set(rider->id, rider);
            entrants.push_back(rider);
        }
    }
    std::shared_ptr<Kelm::Race> race = store.races.Get("HighRidge-Classic");
    if (!race) {
        ride->failure = "no race HighRidge-Classic";
        return ride;
    }
    CameraManager& cameras = *CameraManager::Instance();
    cameras.onCut = [&ride = *ride, &world](const CameraManager::Cut& cut) {
        ride.shots.push_back({cut.time, cut.camera ? cut.camera->gameObject->name : "",
                              Name(cut.subject.Get()), cut.holdWaived, true,
                              world.session ? FrontToFinish(*world.session) : -1});
    };
    // The player follows as the team car: every rider is ridden by the game.
    auto session =
        world.StartRacing(race, nullptr, entrants, 36000, Kelm::Weather::Clear, 0, 0, 1, 0, 10);
    if (!session ||
        !RideUntil(
            *ride, [&] { return session->loaded && !world.SceneLoading; }, 600, session)) {
        ride->failure = "the race did not load";
        return ride;
    }
    world.RollOut();
    RideUntil(
        *ride, [] { return false; }, 200, session);

    // The route skipper takes the race on towards the finish; the convoy goes with it.
    session->SkipTo(SkipTo);
    RideUntil(
        *ride, [] { return false; }, 3, session);
    const Player* front = session->FrontPlayer().Get();
    if (front != nullptr) {
        const float frontDistance = front->riderController->MouseController()->Distance();
        for (const Handle<Car>& car : session->cars)
            if (const Car* c = car.Get(); c && c->mouseController)
                ride->carLeadAfterSkip = c->mouseController->Distance() - frontDistance;
        float widest = 0;
        for (const Handle<Moto>& moto : session->motos) {
            const Moto* m = moto.Get();
            const Player* filmed = m ? m->TargetPlayer().Get() : nullptr;
            if (filmed == nullptr)
                continue;
            widest = std::max(
                widest, Vector3::Distance(m->transform->Position(), filmed->transform->Position()));
            ++ride->motosAfterSkip;
        }
        ride->motoGapAfterSkip = widest;
    }
    if (!RideUntil(
            *ride, [&] { return session->EveryoneFinished(); }, 900, session)) {
        ride->failure =
            std::to_string(session->results.size()) + " of " + std::to_string(Riders) + " finished";
        return ride;
    }
    ride->activeAtFinish =
        cameras.activeCamera ? cameras.activeCamera->gameObject->name : std::string("none");
    // The quit, answered yes: the podium.
    world.QuitToMainMenu();
    if (GameUI* ui = GameUI::Instance())
        ui->ConfirmChoice();
    RideUntil(
        *ride, [&] { return world.PodiumActive; }, 30, session);
    RideUntil(
        *ride, [] { return false; }, 2, session);
    const Engine::Camera* onAir = cameras.activeCamera.Get();
    ride->podiumCameraOnAir =
        world.PodiumActive && onAir != nullptr &&
        CameraManager::CamNameMatches(onAir->gameObject->name, "PodiumCamera");
    cameras.onCut = nullptr;
    world.QuitSessionTap();
    RideUntil(
        *ride, [&] { return !world.Unloading() && !world.Session(); }, 60, nullptr);
    return ride;
}

class BroadcastRace : public ::testing::Test {
protected:
    static inline std::unique_ptr<Ride> ride;
    static void SetUpTestSuite() { ride = RideTheRace(); }
    static void TearDownTestSuite() { ride.reset(); }
    void SetUp() override { ASSERT_TRUE(ride->failure.empty()) << ride->failure; }

    static std::string Log() {
        std::string text;
        for (const OnAir& shot : ride->shots)
            text += std::to_string(shot.time) + " " + shot.camera + " " + shot.subject +
                    (shot.director ? "" : " (not the director)") + "\n";
        return text;
    }
};

TEST_F(BroadcastRace, TheDirectorOpensOnTheHelicopterAboutTheFrontRider) {
    ASSERT_FALSE(ride->shots.empty());
    const OnAir& first = ride->shots.front();
    EXPECT_EQ(first.camera, "HeliCamera") << Log();
}

// Away from the finish a shot lasts at least the shortest TV interval (-5 s) plus 15 s,
// unless the director waived the hold (a motorbike that fell back) ; near the finish the
// boards and the finish line cut at once.
TEST_F(BroadcastRace, CutsAreNoFasterThanTheHoldAllows) {
    int held = 0;
    for (std::size_t i = 1; i < ride->shots.size(); ++i) {
        const OnAir& shot = ride->shots[i];
        if (!shot.director || shot.holdWaived)
            continue;
        const OnAir& before = ride->shots[i - 1];
        EXPECT_GE(shot.time - before.time, 10.0 - 1e-6) << Log();
        ++held;
    }
    EXPECT_GT(held, 0) << "some shots were held\n" << Log();
    const auto cameraShown = [](const char* part) {
        return std::any_of(ride->shots.begin(), ride->shots.end(), [&](const OnAir& s) {
            return CameraManager::CamNameMatches(s.camera, part);
        });
    };
    EXPECT_TRUE(cameraShown("Moto")) << Log();
    EXPECT_TRUE(cameraShown("DistCamFinish")) << Log();
}

TEST_F(BroadcastRace, TheFinishCameraIsOnAirAtTheFinish) {
    EXPECT_EQ(ride->activeAtFinish, "Finish Line Camera") << Log();
    bool finishShown = false;
    for (const OnAir& shot : ride->shots) {
        if (shot.camera == "Finish Line Camera" && shot.director)
            finishShown = finishShown || shot.frontToFinish < CameraManager::AtFinish;
    }
    EXPECT_TRUE(finishShown) << Log();
}

TEST_F(BroadcastRace, ThePodiumCameraIsOnAirAtThePodium) {
    EXPECT_TRUE(ride->podiumCameraOnAir) << Log();
}

// Motorbikes ride beside the riders' line, cars on it ahead of them: none leaves the road
// (3 units either side of its centre) or touches a rider.
TEST_F(BroadcastRace, TheConvoyKeepsToTheRoadAndClearOfTheRiders) {
    ASSERT_GT(ride->cars.samples, 0);
    ASSERT_GT(ride->motos.samples, 0);
    EXPECT_LE(ride->cars.widestFromCentre, 3.05f);
    EXPECT_LE(ride->motos.widestFromCentre, 3.05f);
    // A rider's body is 0.35 units wide either side of its line, a vehicle about 0.4.
    EXPECT_GE(ride->cars.closestToRider, 0.75f);
    EXPECT_GE(ride->motos.closestToRider, 0.75f);
}

TEST_F(BroadcastRace, TheConvoyGoesWithTheRidersOverASkip) {
    // Put 50 ahead of the front rider, the car then settles within its tag distances (20 to 40
    // after the roll-out).
    EXPECT_GE(ride->carLeadAfterSkip, 20.0f);
    EXPECT_LE(ride->carLeadAfterSkip, 55.0f);
    EXPECT_GT(ride->motosAfterSkip, 0);
    EXPECT_LT(ride->motoGapAfterSkip, ConvoyVehicle::LostReach)
        << "the motorbikes stay with their groups";
}

}  // namespace
