// The own rider's ride recorded once per engine second, and the activity the session stores
// from it, read back from the file the store wrote.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "Scripts/Content/Activity.h"
#include "Scripts/Content/Map.h"
#include "Scripts/Content/PlayerData.h"
#include "Scripts/Content/Route.h"
#include "Scripts/Core/DataManagement.h"
#include "Scripts/Core/Vendor.h"
#include "Scripts/World/SessionTraining.h"
#include "Scripts/World/World.h"
#include "engine/Services/Json.h"
#include "riders/RiderFixture.h"
#include "support/WrittenRecords.h"

namespace {

constexpr int PlayerId = 42;

struct ActivityRecorderTest : RiderFixture {
    ActivityRecorderTest() : RiderFixture(1.0f / 30.0f) {}

    World* world = nullptr;
    Vendor* store = nullptr;
    Engine::Handle<GameSpline> road;
    std::shared_ptr<Kelm::SessionTraining> session;

    void SetUp() override {
        RiderFixture::SetUp();
        world = World::Instance();
        store = Vendor::Instance();
        ASSERT_NE(world, nullptr);
        ASSERT_NE(store, nullptr);
        store->myPlayerData = std::make_shared<Kelm::PlayerData>();
        store->myPlayerData->id = PlayerId;
        store->myPlayerData->auth = "key";
        world->TestReading = {true, 250, 88, 140, 0};
        road = MakeRoad({0, 0, 0}, {0, 0, 1}, 5000);
        auto map = std::make_shared<Kelm::Map>();
        map->sceneId = "Hills";
        map->name = "Rolling Hills";
        auto route = std::make_shared<Kelm::Route>();
        route->name = "Loop";
        session = std::make_shared<Kelm::SessionTraining>(
            nullptr, map, route, Kelm::Discipline::Road,
            std::vector<std::shared_ptr<Kelm::Rider>>{}, 0.0f, Kelm::Weather::Clear);
        session->spline = road;
        world->session = session;
        world->trainingSession = session;
    }

    // A rider of the session on the road; the own rider rides on a steady power.
    Engine::Handle<Player> Place(const std::string& id, float distance, bool own) {
        Engine::Handle<Player> p = MakeRider(id);
        Physiology(p).active = false;
        RiderController& c = Controller(p);
        c.SetupMouse(road);
        c.MouseController()->SetDistance(distance);
        p->riderAI->rolledOut = true;
        if (own) {
            c.masterOverrideWatts = 300;
            c.breakingForce = 0;
            session->myPlayer = p;
        } else {
            c.breakingForce = 1;
        }
        session->players.push_back(p);
        return p;
    }

    const std::vector<Kelm::ActivityWaypoint>& Samples() const {
        return session->ActivityWaypoints;
    }
};

TEST_F(ActivityRecorderTest, TheOwnRiderAloneRecordsOncePerEngineSecond) {
    Engine::Handle<Player> own = Place("Own", 100, true);
    Place("Other", 50, false);
    RunSeconds(10.02f);
    // About one sample per engine second (a sample waits for the first frame a whole second
    // after the last); the other rider's recorder takes none.
    ASSERT_NEAR(static_cast<double>(Samples().size()), 10.0, 1.0);
    EXPECT_EQ(Samples().front().stime, 0.0f);
    EXPECT_EQ(Samples().front().ntime, 0.0f);
    for (std::size_t i = 1; i < Samples().size(); ++i) {
        SCOPED_TRACE(i);
        const Kelm::ActivityWaypoint& s = Samples()[i];
        EXPECT_GE(s.stime, 1.0f - 1e-4f);
        EXPECT_LT(s.stime, 1.0f + 1.0f / 30 + 1e-3f);
        EXPECT_NEAR(s.ntime - Samples()[i - 1].ntime, s.stime, 1e-3f);
        EXPECT_GT(s.position.z, Samples()[i - 1].position.z) << "it rides north";
        EXPECT_EQ(s.elevation, s.position.y);
    }
    const Kelm::ActivityWaypoint& last = Samples().back();
    EXPECT_EQ(last.power, 250.0f);
    EXPECT_EQ(last.cadence, 88.0f);
    EXPECT_EQ(last.heartRate, 140.0f);
    const RiderController& c = Controller(own);
    EXPECT_NEAR(last.position.z, c.MouseControllerPosition().z, 20.0f);
    EXPECT_GT(last.speedMs, 1.0f);
    EXPECT_NEAR(last.speedMs, c.speedMs * World::WorldMeterFactor, 0.5f);
    EXPECT_NEAR(last.heading, 0.0f, 1.0f);
}

TEST_F(ActivityRecorderTest, AtDoubleSpeedSamplesFollowEngineSecondsAndRealTimeAdvancesByHalf) {
    Place("Own", 100, true);
    Engine::Time::SetTimeScale(2);
    RunSeconds(5.01f);  // ten engine seconds
    Engine::Time::SetTimeScale(1);
    ASSERT_NEAR(static_cast<double>(Samples().size()), 10.0, 1.0);
    for (std::size_t i = 1; i < Samples().size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_GE(Samples()[i].stime, 1.0f - 1e-4f);
        EXPECT_LT(Samples()[i].stime, 1.0f + 2.0f / 30 + 1e-3f);
        EXPECT_NEAR(Samples()[i].ntime - Samples()[i - 1].ntime, Samples()[i].stime / 2, 1e-3f);
    }
}

TEST_F(ActivityRecorderTest, AFinishedRiderStopsRecordingWhileTheSessionGoesOn) {
    Engine::Handle<Player> own = Place("Own", 100, true);
    RunSeconds(3.02f);
    const std::size_t taken = Samples().size();
    ASSERT_GE(taken, 3u);
    own->riderAI->finished = true;
    RunSeconds(5);
    EXPECT_EQ(Samples().size(), taken);
}

TEST_F(ActivityRecorderTest, WithoutAnOwnRiderNothingIsRecordedOrStored) {
    Place("Computer", 100, false);
    RunSeconds(3);
    EXPECT_TRUE(Samples().empty());
    const std::size_t stored = store->activities.Size();
    session->SaveActivity();
    EXPECT_FALSE(session->savedActivity);
    EXPECT_FALSE(session->activity);
    EXPECT_EQ(store->activities.Size(), stored);
}

TEST_F(ActivityRecorderTest, TheStoredActivityOfAShortRideReadsBack) {
    Engine::Handle<Player> own = Place("Own", 100, true);
    RunSeconds(0.5f);  // the clock of a fresh runtime starts at 0, which reads as not started
    session->StartTimer();
    RunSeconds(6.02f);
    Engine::LogCapture log;
    session->SaveActivity();
    EXPECT_TRUE(log.Contains("Assign activity"));
    ASSERT_TRUE(session->activity);
    EXPECT_TRUE(session->savedActivity);
    const std::string id = session->activity->id;

    const Engine::JsonNode written = WrittenRecord(*store, PlayerId, "activities", id);
    ASSERT_FALSE(written.is_null());
    Kelm::Activity read;
    ASSERT_TRUE(Engine::Json::FromJson(written, read));
    EXPECT_EQ(read.name, "Training - Loop - Rolling Hills");
    EXPECT_EQ(read.sceneId, "Hills");
    EXPECT_EQ(read.mapName, "Rolling Hills");
    EXPECT_LT(std::llabs(read.date.Ticks() - session->startDateTime.Ticks()), 10'000'000);
    EXPECT_NEAR(read.duration, 6.0f, 0.1f);
    const RiderController& c = Controller(own);
    EXPECT_GT(read.distance, 10.0f);
    EXPECT_FLOAT_EQ(read.distance, c.distanceRidden);
    EXPECT_FLOAT_EQ(read.elevation, c.elevationClimbed);
    EXPECT_FALSE(read.online);
    ASSERT_EQ(read.ActivityWaypoints.size(), Samples().size());
    EXPECT_GE(read.ActivityWaypoints.size(), 6u);
    EXPECT_FLOAT_EQ(read.ActivityWaypoints.back().position.z, Samples().back().position.z);
    EXPECT_EQ(read.ActivityWaypoints.back().power, 250.0f);

    // Stored once: a second call makes no second activity.
    const std::size_t stored = store->activities.Size();
    RunSeconds(2);
    session->SaveActivity();
    EXPECT_EQ(session->activity->id, id);
    EXPECT_EQ(store->activities.Size(), stored);
}

TEST_F(ActivityRecorderTest, AnActivitySavedBeforeTheTimerStartedLastsNoTime) {
    Place("Own", 100, true);
    RunSeconds(2.02f);
    ASSERT_FALSE(Samples().empty());
    ASSERT_FALSE(session->Started());
    session->SaveActivity();
    ASSERT_TRUE(session->activity);
    EXPECT_EQ(session->activity->duration, 0.0f);
}

TEST_F(ActivityRecorderTest, AFailedSaveIsNotTakenAsSavedAndTheRetryWritesTheSameActivity) {
    Place("Own", 100, true);
    RunSeconds(3.02f);
    // The activities' folder is a file, so the record cannot be written.
    const std::filesystem::path folder =
        Kelm::DataManagement::GetUserDataPath(PlayerId) / "activities";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder.parent_path());
    std::ofstream(folder) << "in the way";
    Engine::LogCapture log;
    session->SaveActivity();
    EXPECT_FALSE(session->savedActivity);
    EXPECT_EQ(log.Count(Engine::LogLevel::Error, "was not saved"), 1);
    ASSERT_TRUE(session->activity);
    const std::string id = session->activity->id;

    std::filesystem::remove(folder);
    RunSeconds(2);
    session->SaveActivity();
    EXPECT_TRUE(session->savedActivity);
    EXPECT_EQ(session->activity->id, id);
    const Engine::JsonNode written = WrittenRecord(*store, PlayerId, "activities", id);
    ASSERT_FALSE(written.is_null());
    EXPECT_EQ(written["ActivityWaypoints"].size(), Samples().size())
        << "the retry keeps the samples taken since";
}

}  // namespace
