// A whole ride on the test map, headless: the booted game starts a training ride or a one-day
// race, runs frames until the ride has loaded, and leaves it again.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "BootedGame.h"
#include "Scripts/BracBluetooth/BracBluetoothComponent.h"
#include "Scripts/BracBluetooth/BracBluetoothManager.h"
#include "Scripts/Content/Map.h"
#include "Scripts/Content/PlayerData.h"
#include "Scripts/Content/Race.h"
#include "Scripts/Content/Rider.h"
#include "Scripts/Content/Route.h"
#include "Scripts/Content/Team.h"
#include "Scripts/Core/GameBoot.h"
#include "Scripts/Core/RemoteAssetManager.h"
#include "Scripts/Core/Vendor.h"
#include "Scripts/Presentation/RaceNumber.h"
#include "Scripts/Riders/RiderController.h"
#include "Scripts/Routes/GameSpline.h"
#include "Scripts/UI/GameUI.h"
#include "Scripts/World/Player.h"
#include "Scripts/World/Podium.h"
#include "Scripts/World/World.h"
#include "WorldFixture.h"
#include "engine/Bluetooth/SimulatedBluetoothPlugin.h"
#include "engine/Engine.h"
#include "engine/Spline/SplineFollower.h"
#include "engine/UI/UI.h"
#include "support/FrameWait.h"
#include "support/TestMapRecords.h"
#include "support/TrainerPairing.h"

namespace {

// The booted game (base and start menu scenes) with the test map's records in the store and
// a career of two riders; a rival team of two more.
class RideTest : public ::testing::Test {
protected:
    // Declared first, so it is destroyed last: the rider records held below are let go while the
    // runtime still exists.
    Engine::Runtime runtime;
    // Both pointers are borrowed from the singletons and stay null until SetUp has booted the
    // game.
    World* world = nullptr;
    Vendor* store = nullptr;
    std::shared_ptr<Kelm::Rider> me, mate, rivalA, rivalB;

    // The boot comes first because the instances are read right after it. A failed assertion here
    // makes GoogleTest skip the test body, so the tests use `world` and `store` without checking
    // them again.
    void SetUp() override {
        ASSERT_TRUE(BootToStartMenu(runtime));
        world = World::Instance();
        store = Vendor::Instance();
        ASSERT_NE(world, nullptr);
        ASSERT_NE(store, nullptr);
        LoadTestMapRecords(*store);
        store->myPlayerData = std::make_shared<Kelm::PlayerData>();
        // Has to be the id that the first team and the riders `me` and `mate` get below; the other
        // two riders carry the id of the rival team.
        store->myPlayerData->campaign.teamId = "career";
        AddTeam("career", "Career");
        AddTeam("rival", "Rival");
        me = AddRider("me-0001", "career");
        mate = AddRider("mate-0002", "career");
        rivalA = AddRider("rival-0003", "rival");
        rivalB = AddRider("rival-0004", "rival");
    }

    // The store key and the team's own id are the same string, which is also what AddRider takes
    // as `teamId`.
    void AddTeam(const std::string& id, const std::string& name) {
        auto team = std::make_shared<Kelm::Team>();
        team->id = id;
        team->name = name;
        store->teams.Set(id, team);
    }

    std::shared_ptr<Kelm::Rider> AddRider(const std::string& id, const std::string& teamId) {
        return AddStoredRider(*store, id, teamId);
    }

    // Searches the scenes and not the session's list, so it can show stray riders during a ride
    // and still works after quitting, when there is no session left.
    std::vector<Engine::Handle<Player>> Riders() const {
        return runtime.FindObjectsOfType<Player>(true);
    }

    // A missing object and an object without a canvas group both give -1, which lies outside the
    // range of an alpha. A check for 0 therefore fails on a missing screen and does not mistake it
    // for a hidden one.
    static float GroupAlpha(const std::string& path) {
        Engine::Handle<Engine::GameObject> found = Engine::Runtime::Current().Find(path);
        if (!found)
            return -1;
        auto group = found->GetComponent<Engine::CanvasGroup>();
        return group ? group->alpha : -1;
    }

    // Frames until the loading screen is released; checks what every loaded ride shows.
    void RunUntilLoaded(const std::shared_ptr<Kelm::Session>& session, std::size_t riders) {
        // The three waits follow the order of loading: the session's data, then the riders, then
        // the release of the loading screen. A failed assertion leaves only this helper, so the
        // tests check `myPlayer` themselves before they use it.
        ASSERT_TRUE(RunFramesUntil(
            runtime, [&] { return session->loaded; }, 5000));
        // Taken between the two waits to measure the spawning alone. It has to last at least one
        // frame per rider: with four riders and a count of 200 here, the ready flag may not drop
        // before frame 204.
        const auto spawnStart = Engine::Time::FrameCount();
        ASSERT_TRUE(RunFramesUntil(
            runtime, [&] { return !world->WaitingForPlayerReady; }, 5000));
        EXPECT_GE(Engine::Time::FrameCount() - spawnStart, static_cast<int>(riders));
        ASSERT_TRUE(RunFramesUntil(
            runtime, [&] { return !world->SceneLoading; }, 5000));
        // The loading screen fades out from 1 s after its release.
        EXPECT_GT(GroupAlpha("GameUI/Loading"), 0.0f);
        runtime.Step(1.0f);
        // Gives the fade up to 60 steps of 0.05 s, 3 s in all, and stops early once the screen is
        // gone. A missing screen ends the loop too, with -1, and then fails the check for 0 below.
        for (int frame = 0; frame < 60 && GroupAlpha("GameUI/Loading") > 0.0f; ++frame)
            runtime.Step(0.05f);

        EXPECT_TRUE(world->InGame());
        EXPECT_EQ(runtime.Scenes().GetSceneByName("StartMenu"), nullptr);
        ASSERT_NE(runtime.Scenes().ActiveScene(), nullptr);
        EXPECT_EQ(runtime.Scenes().ActiveScene()->name, "RidersParadise");
        EXPECT_EQ(GroupAlpha("GameUI/Loading"), 0.0f);
        // The world scene's objects relied on by name.
        EXPECT_TRUE(runtime.Find("RouteSplines"));
        EXPECT_TRUE(runtime.Find("Main Camera"));
        EXPECT_TRUE(Podium::Instance() && Podium::Instance()->gameObject->name == "PodiumOfficial");
        EXPECT_FALSE(world->junctionOptions.empty());

        // The route spline, filed under its checksum.
        ASSERT_TRUE(session->spline);
        // No detour has been taken yet, so the spline being followed and the original one must
        // both be the route's spline.
        EXPECT_TRUE(session->followSpline == session->spline);
        EXPECT_TRUE(session->originSpline == session->spline);
        Engine::Handle<Engine::GameObject> spline = runtime.Find("RouteSpline");
        ASSERT_TRUE(spline);
        EXPECT_EQ(spline->layer, 20);
        EXPECT_TRUE(world->GetRemoteSpline(session->spline->checksum) == session->spline);
        EXPECT_TRUE(session->ActuallyReady());
        EXPECT_TRUE(world->pointGraph);

        // Every rider spawned from the template and bound to its record.
        ASSERT_EQ(session->players.size(), riders);
        // Compared with the session's list above, this catches a rider object in the scenes that
        // the session does not know.
        EXPECT_EQ(Riders().size(), riders);
        EXPECT_EQ(session->playersTotal, static_cast<int>(riders));
        for (const Engine::Handle<Player>& player : session->players) {
            ASSERT_TRUE(player);
            ASSERT_TRUE(player->rider);
            // Only the session's own rider gets the fixed player name, decided by the identity of
            // the record and not by its id. The check after quitting looks for that same name.
            const std::string expected = player->rider == session->rider
                                             ? Player::MyPlayerName
                                             : "Rider_" + player->rider->GOBID();
            EXPECT_EQ(player->gameObject->name, expected);
            EXPECT_TRUE(player->riderController->CurrentSpline() == session->spline);
            EXPECT_TRUE(player->lodGroup);
            EXPECT_EQ(player->lodGroup->lods.size(), 4u);
            // The name tag hangs from the head bone, so this lookup also fails if a bone on the
            // way is missing or renamed.
            EXPECT_TRUE(player->gameObject->transform.Find(
                "Character/ArmatureContainer/Armature/root/spine05/spine04/spine03/spine02/"
                "spine01/neck01/head/Nametag"));
            Engine::Transform* capsule =
                player->gameObject->transform.Find("Character/BodyCapsule");
            ASSERT_NE(capsule, nullptr);
            EXPECT_EQ(capsule->gameObject->layer, 18);
            EXPECT_TRUE(player->gameObject->transform.Find("Draft/DraftCone"));
            EXPECT_TRUE(player->gameObject->transform.Find("Character/RiderSphereTrigger"));
            EXPECT_TRUE(player->raceNumberManager);
        }
        // Nobody has rolled out, so the field stands together: four riders make one bunch of four,
        // not four bunches. The size is asserted before `front()` is read.
        ASSERT_EQ(session->PlayersSorted()->size(), riders);
        ASSERT_EQ(session->Bunches()->size(), 1u);
        EXPECT_EQ(session->Bunches()->front()->players.size(), riders);
    }

    // Leaves the ride and checks that nothing of it is left.
    void QuitAndCheckEverythingIsGone() {
        // A counter and not a flag, so that a callback run twice fails as well. The lambda refers
        // to this local, so the callback must not be kept beyond this function.
        int returned = 0;
        world->QuitGame([&] { ++returned; });
        ASSERT_TRUE(RunFramesUntil(
            runtime, [&] { return !world->Unloading(); }, 5000));
        // A second, late call of the callback within these frames would still be counted.
        runtime.RunFrames(3);
        EXPECT_EQ(returned, 1);
        EXPECT_FALSE(world->Session());
        EXPECT_FALSE(world->trainingSession);
        EXPECT_FALSE(world->racingSession);
        EXPECT_FALSE(world->InGame());
        EXPECT_FALSE(world->SceneLoading);
        EXPECT_TRUE(Riders().empty());
        EXPECT_FALSE(runtime.Find("RouteSpline"));
        EXPECT_FALSE(runtime.Find(Player::MyPlayerName));
        EXPECT_TRUE(world->splineStore.empty());
        EXPECT_TRUE(world->RouteSplines()->empty());
        // Searching backwards from position 0 can only match at the start of the name, so this is
        // a prefix test: the world scene and any scene whose name begins like it count as left
        // behind.
        for (const Engine::SceneInfo& scene : runtime.Scenes().LoadedScenes())
            EXPECT_EQ(scene.name.rfind("RidersParadise", 0), std::string::npos) << scene.name;
        EXPECT_NE(runtime.Scenes().GetSceneByName("StartMenu"), nullptr);
        EXPECT_NE(runtime.Scenes().GetSceneByName("Game"), nullptr);
    }
};

}  // namespace

TEST_F(RideTest, TrainingRideLoadsAndLeaves) {
    std::shared_ptr<Kelm::Map> map = store->maps.Get("RidersParadise");
    ASSERT_TRUE(map);
    std::shared_ptr<Kelm::Route> route = map->routes.Get("RidersParadise-Short");
    ASSERT_TRUE(route);
    auto session = world->StartTraining(nullptr, map, route, Kelm::Discipline::Road, me, {mate},
                                        32400, Kelm::Weather::Clear, 10, 45);
    ASSERT_TRUE(session);
    // Two riders: `me` and the one team mate in the list.
    RunUntilLoaded(session, 2);
    ASSERT_TRUE(session->myPlayer);
    EXPECT_EQ(session->myPlayer->rider, me);
    EXPECT_TRUE(World::GetActivePlayer() == session->myPlayer);
    // A team mate on the road does not count as an opponent.
    EXPECT_FALSE(session->hasOpponents);
    // The roll-out menu offers the training start alone.
    EXPECT_EQ(GroupAlpha("GameUI/Rollout/StartTrainingButton"), 1.0f);
    EXPECT_EQ(GroupAlpha("GameUI/Rollout/StartRacingButton"), 0.0f);
    // A second start while this one runs is refused.
    EXPECT_FALSE(world->StartTraining(nullptr, map, route, Kelm::Discipline::Road, me, {}, 0,
                                      Kelm::Weather::Clear, 0, 0));
    // Runs after the refused start, so it also shows that the refusal left no session or rider
    // behind.
    QuitAndCheckEverythingIsGone();
}

TEST_F(RideTest, OneDayRaceLoadsAndLeaves) {
    std::shared_ptr<Kelm::Race> race = store->races.Get("RidersParadise-Classic");
    ASSERT_TRUE(race);
    // `me` is passed on his own and listed here too, in second place. The count expected below is
    // four, so he must not be spawned twice, and his place in the list must not matter.
    const std::vector<std::shared_ptr<Kelm::Rider>> entrants = {rivalA, me, mate, rivalB};
    auto session = world->StartRacing(race, me, entrants, 36000, Kelm::Weather::Clear, 0, 0, 0.8f,
                                      0, 100 / World::WorldMeterFactor);
    ASSERT_TRUE(session);
    EXPECT_EQ(session->route, race->route());
    RunUntilLoaded(session, entrants.size());
    EXPECT_TRUE(session->hasOpponents);
    // Teams are counted, not riders: four entrants from two teams.
    EXPECT_EQ(session->teamsTotal, 2);
    EXPECT_TRUE(session->myPlayer);
    // A rider of his own was handed to StartRacing, so the player rides and does not follow in the
    // car.
    EXPECT_FALSE(session->PlayingAsTeamCar());
    // The run-in lies in front of the route: the spline is longer than the route's path.
    const auto& path = race->route()->vectorPath;
    // The next check reads both ends of the path, which an empty one does not have.
    ASSERT_FALSE(path.empty());
    // The length compared is the straight line between the first and last points of the path, the
    // shortest way the route could take.
    EXPECT_GT(session->spline->GetSpline().Length(), (path.back() - path.front()).Magnitude());
    EXPECT_EQ(GroupAlpha("GameUI/Rollout/StartRacingButton"), 1.0f);
    EXPECT_EQ(GroupAlpha("GameUI/Rollout/StartTrainingButton"), 0.0f);
    // The ride has to be gone before the next start, since the world refuses a start while a ride
    // runs.
    QuitAndCheckEverythingIsGone();
    // The world takes the next ride.
    EXPECT_TRUE(world->StartRacing(race, me, entrants, 36000, Kelm::Weather::Clear, 0, 0, 1, 0, 0));
}

TEST_F(RideTest, ATrainingRideIsCoupledToTheSimulatedTrainerBothWays) {
    using Kelm::Bluetooth::ServiceType;
    ASSERT_NE(Vendor::Bluetooth, nullptr);
    BracBluetoothComponent& link = *Vendor::Bluetooth->Component;
    // The cast gives null for any other plugin. The simulated one lets the test read the trainer's
    // power and the raw bytes written to it.
    auto* sim = dynamic_cast<Engine::SimulatedBluetoothPlugin*>(Vendor::Bluetooth->Plugin());
    ASSERT_NE(sim, nullptr);
    // First the trainer only takes the resistance: nothing measures the rider's power yet.
    ASSERT_TRUE(PairDevice(runtime, link, ServiceType::Controllable));
    std::shared_ptr<Kelm::Map> map = store->maps.Get("RidersParadise");
    ASSERT_TRUE(map);
    auto session =
        world->StartTraining(nullptr, map, map->routes.Get("RidersParadise-Short"),
                             Kelm::Discipline::Road, me, {}, 32400, Kelm::Weather::Clear, 0, 0);
    ASSERT_TRUE(session);
    RunUntilLoaded(session, 1);
    ASSERT_TRUE(session->myPlayer);
    RiderController& rider = *session->myPlayer->riderController;
    world->RollOut();
    // Rides in fixed steps of 0.05 s: `ride(1)` is 20 frames and `ride(15)` is 300. A remainder
    // shorter than a step is dropped.
    const auto ride = [&](float seconds) {
        for (int frame = 0; frame < static_cast<int>(seconds / 0.05f); ++frame)
            runtime.Step(0.05f);
    };

    // Uphill from the start: no power, no speed.
    ride(5);
    EXPECT_EQ(rider.watts, 0.0f);
    EXPECT_LT(rider.speedMs, 0.1f);
    // Asserted first, because a level above the middle only means something if the road really
    // climbs here.
    ASSERT_GT(rider.gradAngle, 1.0f);
    EXPECT_GT(rider.lastResistanceLevel, 500.0f);
    // The trainer as power source: the rider rides on the trainer's power.
    ASSERT_TRUE(PairDevice(runtime, link, ServiceType::Power));
    ride(15);
    // Two links of one chain: the simulator's power and the rider's may lie up to 25 W apart, but
    // the rider must use the last reading of the connection unchanged.
    EXPECT_NEAR(rider.watts, sim->Trainer().PowerWatts(), 25.0);
    EXPECT_EQ(rider.watts, static_cast<float>(link.Readings.Power));
    EXPECT_GT(rider.watts, 100.0f);
    EXPECT_GT(rider.speedMs, 2.0f);

    // Over the crest, down the long descent and up the last climb: the level written follows
    // the road.
    struct Sample {
        float grad, level;
    };
    std::vector<Sample> samples;
    Engine::SplineFollower* mouse = rider.MouseController();
    ASSERT_NE(mouse, nullptr);
    const float end = session->spline->GetSpline().Length() - 5;
    // One sample per ridden second, until the rider is 5 short of the end of the spline or 400
    // seconds have passed. The assertion after the loop tells arriving from running out of time.
    for (int second = 0; second < 400 && mouse->Distance() < end; ++second) {
        ride(1);
        samples.push_back({rider.gradAngle, rider.lastResistanceLevel});
    }
    ASSERT_GE(mouse->Distance(), end);
    float climb = -1, descent = 1e9f;
    std::size_t steepestDown = 0;
    // Finds the sample with the steepest descent. The strict comparison keeps the first of equals:
    // gradients 2, -3, -3, 1 give index 1.
    for (std::size_t i = 0; i < samples.size(); ++i) {
        if (samples[i].grad < samples[steepestDown].grad)
            steepestDown = i;
    }
    ASSERT_LT(samples[steepestDown].grad, -2.5f);
    descent = samples[steepestDown].level;
    // Starts at the steepest descent to leave out the climb at the beginning of the route. With
    // levels 620, 300, 580 and the steepest descent at the second, `climb` is 580 and not 620.
    for (std::size_t i = steepestDown; i < samples.size(); ++i)
        climb = std::max(climb, samples[i].level);
    EXPECT_LT(descent, 500.0f);  // flat is mid-range on the simulated trainer
    EXPECT_GT(climb, 500.0f);
    // The trainer received the same levels, as whole steps.
    std::vector<int> levels;
    // Only writes of three bytes that begin with 0x04 are read as levels. The low byte comes
    // first, so 0x04 0x58 0x02 gives 0x0258, which is 600; the cast to 16 bits keeps the sign of a
    // negative level.
    for (const auto& write : sim->ControlPointWrites()) {
        if (write.size() == 3 && write[0] == 0x04)
            levels.push_back(static_cast<std::int16_t>(write[1] | (write[2] << 8)));
    }
    // Without this the two loops below would pass on an empty list.
    ASSERT_FALSE(levels.empty());
    // The rider's level is a float and the trainer's a whole number, so both samples are cut to
    // int before they are looked up.
    EXPECT_NE(std::find(levels.begin(), levels.end(), static_cast<int>(descent)), levels.end());
    EXPECT_NE(std::find(levels.begin(), levels.end(), static_cast<int>(climb)), levels.end());
    // Levels move in steps of 10: 600 passes, 604 would not.
    for (int level : levels)
        EXPECT_EQ(level % 10, 0) << level;
    // An unchanged level must not be sent again. 600, 610, 600 is accepted, 600, 600 is not; the
    // loop starts at the second write because each is compared with the one before.
    for (std::size_t i = 1; i < levels.size(); ++i)
        EXPECT_NE(levels[i], levels[i - 1]);
    // The trainer ends on the level the rider last set, so no change is still waiting to be
    // written.
    EXPECT_EQ(sim->Trainer().Level(), static_cast<int>(rider.lastResistanceLevel));
    QuitAndCheckEverythingIsGone();
}
