#include <gtest/gtest.h>

#include "Scripts/Routes/GameSpline.h"
#include "Scripts/World/SessionTraining.h"
#include "WorldFixture.h"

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
