#include <gtest/gtest.h>

#include "Scripts/Content/Race.h"
#include "Scripts/Routes/GameSpline.h"
#include "Scripts/World/SessionRacing.h"
#include "Scripts/World/SessionTraining.h"
#include "WorldFixture.h"
#include "engine/Services/ContentIndex.h"

using WorldTest = WorldFixture;

namespace {

std::shared_ptr<Kelm::SessionTraining> NewTraining() {
    return std::make_shared<Kelm::SessionTraining>(
        nullptr, nullptr, nullptr, Kelm::Discipline::Road,
        std::vector<std::shared_ptr<Kelm::Rider>>{}, 0.0f, Kelm::Weather::Clear);
}

}  // namespace

TEST_F(WorldTest, DebugSwitchesAreOffAndNoSceneDataCanSetThem) {
    EXPECT_FALSE(world->TEST_EDIT_ALL);
    EXPECT_EQ(world->RESISTANCE_TEST, 0.0f);
    const Engine::ComponentType& type = World::StaticType();
    EXPECT_EQ(type.FindField("TEST_EDIT_ALL"), nullptr);
    EXPECT_EQ(type.FindField("RESISTANCE_TEST"), nullptr);
    EXPECT_EQ(type.FindField("TestReading"), nullptr);
}

TEST_F(WorldTest, AReadySessionStartsLoadingInTheSameFrameOnce) {
    auto session = NewTraining();
    world->session = session;
    world->trainingSession = session;
    runtime.RunFrames(3);
    EXPECT_FALSE(session->loaded);
    session->ready = true;
    runtime.Step();
    EXPECT_TRUE(session->loaded);
    const double loadedAt = session->loadedTime;
    EXPECT_EQ(loadedAt, Engine::Time::TimeSinceStart());
    runtime.RunFrames(3);
    EXPECT_EQ(session->loadedTime, loadedAt);
}

TEST_F(WorldTest, LoadingIsReleasedOnlyWhenBothWaitsAreOver) {
    world->SceneLoading = true;
    world->WaitingForTerrainsReady = true;
    world->WaitingForPlayerReady = true;
    runtime.Step();
    world->WaitingForTerrainsReady = false;
    runtime.Step();
    EXPECT_TRUE(world->SceneLoading);
    world->WaitingForPlayerReady = false;
    runtime.Step();
    EXPECT_FALSE(world->SceneLoading);
}

TEST_F(WorldTest, SnapshotAndReturnCallback) {
    Engine::LogCapture log;
    world->TakeSessionSnapshot();
    EXPECT_FALSE(world->SessionSnapshot());
    EXPECT_EQ(log.Count(Engine::LogLevel::Error, "Session was null when taking snapshot"), 1);

    world->session = NewTraining();
    world->TakeSessionSnapshot();
    EXPECT_EQ(world->SessionSnapshot(), world->Session());

    int calls = 0;
    world->onReturnedToStartMenu = [&] { ++calls; };
    world->OnReturnedToStartMenu();
    world->OnReturnedToStartMenu();
    EXPECT_EQ(calls, 1);

    world->SetOriginMenu("Racing");
    EXPECT_EQ(world->GetOriginMenu(), "Racing");
}

TEST_F(WorldTest, NametagCountIsResetOnlyInASession) {
    world->NametagsShowing = 7;
    runtime.Step();
    EXPECT_EQ(world->NametagsShowing, 7);
    world->session = NewTraining();
    runtime.Step();
    EXPECT_EQ(world->NametagsShowing, 0);
}

TEST_F(WorldTest, ASecondWorldDestroysItsOwnObject) {
    auto second = runtime.CreateObject("Second");
    second->AddComponent<World>();
    runtime.Step();
    EXPECT_FALSE(second);
    EXPECT_EQ(World::Instance(), world);
}

TEST_F(WorldTest, RouteSplineByObjectName) {
    auto a = runtime.CreateObject("Coast")->AddComponent<GameSpline>();
    auto b = runtime.CreateObject("Hills")->AddComponent<GameSpline>();
    world->SetRouteSplines({a, b});
    EXPECT_TRUE(world->GetRouteSpline("Hills") == b);
    EXPECT_FALSE(world->GetRouteSpline("Nowhere"));
}

TEST_F(WorldTest, TimeTrialRampsArePacedStrictlyAfterTheInterval) {
    auto race = std::make_shared<Kelm::Race>();
    race->format = Kelm::RaceFormat::IndividualTimeTrial;
    auto racing = std::make_shared<Kelm::SessionRacing>(
        nullptr, nullptr, Kelm::Discipline::TimeTrial, std::vector<std::shared_ptr<Kelm::Rider>>{},
        0.0f, Kelm::Weather::Clear, race);
    racing->ready = true;
    racing->loaded = true;  // no load routine here
    racing->playersTotal = 3;
    racing->playerOnRamp = MakePlayer();
    world->session = racing;
    world->racingSession = racing;
    // Each due ramp step starts the rider on the ramp.
    const auto due = [&] { return racing->ridersStartedRamp; };
    while (Engine::Time::TimeSinceStart() < 30.0)
        runtime.Step(0.25f);
    EXPECT_EQ(due(), 0) << "no start yet, nothing is paced";

    // The last start lies exactly one interval before the next frame.
    racing->lastStartedRamp = Engine::Time::TimeSinceStart() + 0.25 - World::StartRampRate;
    runtime.Step(0.25f);
    ASSERT_EQ(Engine::Time::TimeSinceStart() - racing->lastStartedRamp, World::StartRampRate);
    EXPECT_EQ(due(), 0) << "exactly the interval is not yet due";
    runtime.Step(0.02f);
    EXPECT_EQ(due(), 1);

    racing->ridersStartedRamp = 3;  // nobody left to start
    racing->lastStartedRamp = 1;
    runtime.Step(0.02f);
    EXPECT_EQ(due(), 3);
}

TEST_F(WorldTest, OnlineRidersAreFoundByIdAndKeepTheirNames) {
    runtime.Scenes().IndexContentFolder(Engine::ContentIndex::DefaultRoot());
    auto session = NewTraining();
    session->online = true;
    world->session = session;
    // An id from the server that would be a path if it were ever looked up as one.
    const std::string id = "7/Character";
    auto record = AddRider("remote-0001");
    Engine::Handle<Player> remote = world->AddRemotePlayer(id, record);
    ASSERT_TRUE(remote);
    EXPECT_EQ(remote->gameObject->name, "RemotePlayer_7/Character");
    EXPECT_TRUE(remote->IsRemote);
    EXPECT_TRUE(world->FindRemotePlayer(id) == remote);
    EXPECT_FALSE(world->FindRemotePlayer("7"));
    ASSERT_EQ(session->players.size(), 1u);

    // Binding it again (a new record from the server) keeps the online name.
    remote->IdentifyAs(AddRider("remote-0002"), nullptr, Kelm::Discipline::Road, {});
    EXPECT_EQ(remote->gameObject->name, "RemotePlayer_7/Character");

    Engine::LogCapture log;
    EXPECT_FALSE(world->AddRemotePlayer(id, record));
    EXPECT_TRUE(log.Contains("already in the ride"));
    EXPECT_FALSE(world->AddRemotePlayer("8", nullptr));

    world->RemoveRemotePlayer(id);
    runtime.Step();
    EXPECT_FALSE(remote);
    EXPECT_TRUE(session->players.empty());
    EXPECT_FALSE(world->FindRemotePlayer(id));
    world->RemoveRemotePlayer(id);  // a second removal is nothing
}
