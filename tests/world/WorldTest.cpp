/*
 * Steps a World on the bare fixture and checks what a frame, or a direct call, does to its
 * session, flags and riders. The tests write sessions and flags straight into the world's fields,
 * step the runtime and read the same fields back, so the order of writes and steps is what each
 * test is about. Handles to destroyed objects read as false, and the tests look at them after a
 * step.
 */
#include <gtest/gtest.h>

#include "Scripts/Content/Multiplayer/OnlinePlayer.h"
#include "Scripts/Content/Race.h"
#include "Scripts/Routes/GameSpline.h"
#include "Scripts/World/RemotePlayer.h"
#include "Scripts/World/SessionRacing.h"
#include "Scripts/World/SessionTraining.h"
#include "WorldFixture.h"
#include "engine/Services/ContentIndex.h"

using WorldTest = WorldFixture;

namespace {

// The training session has no riders and null for its first three arguments, which is enough for
// tests that touch only its flags and its player lists.
std::shared_ptr<Kelm::SessionTraining> NewTraining() {
    return std::make_shared<Kelm::SessionTraining>(
        nullptr, nullptr, nullptr, Kelm::Discipline::Road,
        std::vector<std::shared_ptr<Kelm::Rider>>{}, 0.0f, Kelm::Weather::Clear);
}

}  // namespace

TEST_F(WorldTest, DebugSwitchesAreOffAndNoSceneDataCanSetThem) {
    EXPECT_FALSE(world->TEST_EDIT_ALL);
    EXPECT_EQ(world->RESISTANCE_TEST, 0.0f);
    // Reading the values shows only the defaults. The field lookup shows that the names are not
    // registered with the component type, so scene data has no field to set them through.
    const Engine::ComponentType& type = World::StaticType();
    EXPECT_EQ(type.FindField("TEST_EDIT_ALL"), nullptr);
    EXPECT_EQ(type.FindField("RESISTANCE_TEST"), nullptr);
    EXPECT_EQ(type.FindField("TestReading"), nullptr);
}

TEST_F(WorldTest, AReadySessionStartsLoadingInTheSameFrameOnce) {
    auto session = NewTraining();
    world->session = session;
    world->trainingSession = session;
    // Three frames with the session present but not ready: its presence alone must not start the
    // load.
    runtime.RunFrames(3);
    EXPECT_FALSE(session->loaded);
    session->ready = true;
    runtime.Step();
    EXPECT_TRUE(session->loaded);
    // A load time equal to the current clock proves that the load ran within the single step
    // above. The same value after three more frames proves that it did not run again.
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
    // One wait is ended at a time, with a step after each, so a release that looked only at the
    // terrain flag would fail the next check.
    world->WaitingForTerrainsReady = false;
    runtime.Step();
    EXPECT_TRUE(world->SceneLoading);
    world->WaitingForPlayerReady = false;
    runtime.Step();
    EXPECT_FALSE(world->SceneLoading);
}

TEST_F(WorldTest, SnapshotAndReturnCallback) {
    Engine::LogCapture log;
    // With no session the call logs one error and leaves the snapshot empty.
    world->TakeSessionSnapshot();
    EXPECT_FALSE(world->SessionSnapshot());
    EXPECT_EQ(log.Count(Engine::LogLevel::Error, "Session was null when taking snapshot"), 1);

    world->session = NewTraining();
    world->TakeSessionSnapshot();
    EXPECT_EQ(world->SessionSnapshot(), world->Session());

    // Two returns but one call: the callback is used up by the first return, so it has to be set
    // again for another.
    int calls = 0;
    world->onReturnedToStartMenu = [&] { ++calls; };
    world->OnReturnedToStartMenu();
    world->OnReturnedToStartMenu();
    EXPECT_EQ(calls, 1);

    world->SetOriginMenu("Racing");
    EXPECT_EQ(world->GetOriginMenu(), "Racing");
}

TEST_F(WorldTest, NametagCountIsResetOnlyInASession) {
    // Any count other than 0 would do here. It has to survive a frame without a session and be
    // gone after a frame with one.
    world->NametagsShowing = 7;
    runtime.Step();
    EXPECT_EQ(world->NametagsShowing, 7);
    world->session = NewTraining();
    runtime.Step();
    EXPECT_EQ(world->NametagsShowing, 0);
}

TEST_F(WorldTest, ASecondWorldDestroysItsOwnObject) {
    // The first World, made by the fixture, stays the instance. The newcomer takes its whole
    // object with it, not just its component.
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
    // The lookup goes by the name of the object that carries the spline, and an unknown name gives
    // an empty handle.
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
    // No rider has been sent yet and lastStartedRamp keeps its initial value, so the passing time
    // alone must not start anyone.
    while (Engine::Time::TimeSinceStart() < 30.0)
        runtime.Step(0.25f);
    EXPECT_EQ(due(), 0) << "no start yet, nothing is paced";

    // The last start lies exactly one interval before the next frame.
    racing->lastStartedRamp = Engine::Time::TimeSinceStart() + 0.25 - World::StartRampRate;
    // Quarter-second steps add up exactly in binary, which is what allows the equality check
    // below. With the clock at 30.0 the next frame is at 30.25, and the last start was set to
    // 30.25 minus the interval.
    runtime.Step(0.25f);
    ASSERT_EQ(Engine::Time::TimeSinceStart() - racing->lastStartedRamp, World::StartRampRate);
    EXPECT_EQ(due(), 0) << "exactly the interval is not yet due";
    // A small step past the boundary is enough to make the start due, and it sends one rider, not
    // several.
    runtime.Step(0.02f);
    EXPECT_EQ(due(), 1);

    // The started count now equals playersTotal. The last start is put about 29 seconds back, so
    // the count is what has to hold the next start.
    racing->ridersStartedRamp = 3;  // nobody left to start
    racing->lastStartedRamp = 1;
    runtime.Step(0.02f);
    EXPECT_EQ(due(), 3);
}

TEST_F(WorldTest, OnlineRidersAreFoundByIdKeepTheirNamesAndAreNeverTwice) {
    runtime.Scenes().IndexContentFolder(Engine::ContentIndex::DefaultRoot());
    auto session = NewTraining();
    session->online = true;
    world->session = session;
    auto record = std::make_shared<Kelm::OnlinePlayer>();
    record->id = 7;
    record->rider = AddRider("remote-0001");
    Engine::Handle<Player> remote = world->AddRemotePlayer(record);
    ASSERT_TRUE(remote);
    EXPECT_EQ(remote->gameObject->name, "RemotePlayer_$7");
    EXPECT_TRUE(remote->IsRemote);
    EXPECT_TRUE(world->GetRemotePlayerById(7) == remote->remotePlayer);
    EXPECT_FALSE(world->GetRemotePlayerById(8));
    ASSERT_EQ(session->players.size(), 1u);

    // Binding it again (a new record from the server) keeps the online name.
    remote->IdentifyAs(AddRider("remote-0002"), nullptr, Kelm::Discipline::Road, {});
    EXPECT_EQ(remote->gameObject->name, "RemotePlayer_$7");

    // The same id again replaces the rider: the session never holds two of one id.
    Engine::Handle<Player> again = world->AddRemotePlayer(record);
    ASSERT_TRUE(again);
    runtime.Step();
    EXPECT_FALSE(remote);
    // Comparing the whole list shows both that the old rider has left it and that the new one is
    // in it once.
    EXPECT_EQ(session->players, std::vector<Engine::Handle<Player>>{again});
    EXPECT_EQ(session->remotePlayers.size(), 1u);

    // A record without a rider and a null record are both refused with an empty handle. The player
    // count checked further down also shows that neither left anything in the session.
    auto riderless = std::make_shared<Kelm::OnlinePlayer>();
    riderless->id = 8;
    EXPECT_FALSE(world->AddRemotePlayer(riderless));
    EXPECT_FALSE(world->AddRemotePlayer(nullptr));

    world->RemoveRemotePlayer(8);  // an id without a rider changes nothing
    EXPECT_EQ(session->players.size(), 1u);
    // Removal has to clear the player list, the remote list and the lookup by id, and to destroy
    // the object as well.
    world->RemoveRemotePlayer(7);
    runtime.Step();
    EXPECT_FALSE(again);
    EXPECT_TRUE(session->players.empty());
    EXPECT_TRUE(session->remotePlayers.empty());
    EXPECT_FALSE(world->GetRemotePlayerById(7));
}
