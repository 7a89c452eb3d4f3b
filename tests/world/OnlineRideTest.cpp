// An online group ride in the booted world, on the frame loop: the player's own online rider
// and two others fed the server's states by hand, as the hub's handlers feed them. Their
// motion between and across states, a stale server speed, a junction turn, a rider leaving
// mid-ride with its follower, the readings the own rider sends, the splines the server sends,
// the objects it may move and its weather. One boot and one ride serve the suite; each test
// adds and removes the riders it needs beside the own rider.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "BootedGame.h"
#include "Scripts/Content/Map.h"
#include "Scripts/Content/Multiplayer/FreeRideMeta.h"
#include "Scripts/Content/Multiplayer/OnlinePlayer.h"
#include "Scripts/Content/PlayerData.h"
#include "Scripts/Content/Route.h"
#include "Scripts/Core/Vendor.h"
#include "Scripts/Online/GameMessages.h"
#include "Scripts/Online/OnlineRideSender.h"
#include "Scripts/Presentation/RiderAnimation.h"
#include "Scripts/Riders/RiderAI.h"
#include "Scripts/Riders/RiderController.h"
#include "Scripts/Routes/GameSpline.h"
#include "Scripts/Routes/JunctionOption.h"
#include "Scripts/Routes/SplineMaker.h"
#include "Scripts/World/Player.h"
#include "Scripts/World/RemoteMetrics.h"
#include "Scripts/World/RemotePlayer.h"
#include "Scripts/World/SessionTraining.h"
#include "Scripts/World/World.h"
#include "Scripts/World/WorldOnlineMessages.h"
#include "WorldFixture.h"
#include "engine/Services/Gzip.h"
#include "engine/Spline/SplineFollower.h"
#include "support/FrameWait.h"
#include "support/TestMapRecords.h"

namespace {

constexpr float Frame = 0.05f;
constexpr int OwnId = 100;

// What the riders send the server, recorded.
struct RecordingSender : OnlineRideSender {
    struct Sent {
        double at;
        Kelm::RemoteMetricsReading reading;
    };
    struct Join {
        std::string checksum;
        float tf;
        bool fwd;
    };
    bool connected = true;
    std::vector<Sent> readings;
    std::vector<Join> joins, queued;
    std::vector<std::string> requested;
    bool GameClientConnected() const override { return connected; }
    void SendMetricReading(const Kelm::RemoteMetricsReading& reading) override {
        readings.push_back({Engine::Time::TimeSinceStart(), reading});
    }
    void SendJoinSpline(const std::string& checksum, float tf, bool fwd) override {
        joins.push_back({checksum, tf, fwd});
    }
    void SendJoinSplineQueue(const std::string& checksum, float tf, bool fwd) override {
        queued.push_back({checksum, tf, fwd});
    }
    void SendSplineData(const std::string&, const std::string&, std::function<void()>) override {}
    void SendRequestSpline(const std::string& checksum) override { requested.push_back(checksum); }
};

struct OwnLink : WorldOnlineLink {
    std::shared_ptr<Kelm::Rider> own;
    std::shared_ptr<Kelm::Rider> OwnOnlineRider() const override { return own; }
    void SendReady() override {}
};

class OnlineRide : public ::testing::Test {
protected:
    static inline std::unique_ptr<Engine::Runtime> runtime;
    static inline std::shared_ptr<Kelm::SessionTraining> session;
    static inline RecordingSender sender;
    static inline World* world = nullptr;
    static inline Vendor* store = nullptr;
    // The checksum of the ride's route spline; the own rider may ride elsewhere meanwhile.
    static inline std::string routeChecksum;

    static void SetUpTestSuite() {
        runtime = std::make_unique<Engine::Runtime>();
        ASSERT_TRUE(BootToStartMenu(*runtime));
        store = Vendor::Instance();
        world = World::Instance();
        LoadTestMapRecords(*store);
        store->myPlayerData = std::make_shared<Kelm::PlayerData>();
        store->myOnlinePlayer = Record(OwnId);
        auto link = std::make_shared<OwnLink>();
        link->own = store->myOnlinePlayer->rider;
        world->onlineLink = link;
        OnlineRideSender::Register(&sender);
        std::shared_ptr<Kelm::Map> map = store->maps.Get("RidersParadise");
        ASSERT_TRUE(map);
        session = world->StartOnlineRide(nullptr, map, map->routes.Get("RidersParadise-Short"), 30,
                                         Kelm::Discipline::Road, 36000, Kelm::Weather::Clear);
        ASSERT_TRUE(session);
        ASSERT_TRUE(RunFramesUntil(
            *runtime, [] { return session->spline.Get() != nullptr; }, 5000));
        routeChecksum = session->spline->checksum;
        // The player's own rider, as the server's first player-added message brings it.
        world->AddRemotePlayerWhenReady(Record(OwnId, Checksum()));
        ASSERT_TRUE(RunFramesUntil(
            *runtime, [] { return !world->SceneLoading; }, 5000));
        ASSERT_TRUE(session->myPlayer);
    }
    static void TearDownTestSuite() {
        OnlineRideSender::Unregister(&sender);
        if (world != nullptr) {
            world->QuitGame();
            RunFramesUntil(
                *runtime, [] { return !world->Unloading(); }, 5000);
            world->onlineLink.reset();
            // The riders' followers went with the ride.
            for (const auto& follower : runtime->FindObjectsOfType<Engine::SplineFollower>(true))
                EXPECT_EQ(follower->gameObject->name.find(RemotePlayer::MouseSuffix),
                          std::string::npos)
                    << follower->gameObject->name;
        }
        session.reset();
        runtime.reset();
    }

    static const std::string& Checksum() { return routeChecksum; }
    static GameSpline& Route() { return *World::Instance()->GetRemoteSpline(routeChecksum); }

    static std::shared_ptr<Kelm::OnlinePlayer> Record(int id, const std::string& checksum = "") {
        auto record = std::make_shared<Kelm::OnlinePlayer>();
        record->id = id;
        record->splineChecksum = checksum;
        record->rider = AddStoredRider(*Vendor::Instance(), "online-" + std::to_string(id));
        return record;
    }

    // Another player joins on the ride's spline, as the hub adds it.
    Engine::Handle<RemotePlayer> Join(int id, const std::string& checksum = Checksum()) {
        world->AddRemotePlayerWhenReady(Record(id, checksum));
        runtime->Step(Frame);
        runtime->Step(Frame);  // the rider's first frame sets its follower up
        return world->GetRemotePlayerById(id);
    }

    void Ride(float seconds) {
        for (int i = 0; i < static_cast<int>(seconds / Frame + 0.5f); ++i)
            runtime->Step(Frame);
    }

    static RemotePlayer::ServerState State(float tf, float speed) {
        RemotePlayer::ServerState state;
        state.tf = tf;
        state.speed = speed;
        return state;
    }

    static RemotePlayer& Own() { return *session->myPlayer->remotePlayer; }
    static float SplineLength() { return Route().GetSpline().Length(); }
};

}  // namespace

TEST_F(OnlineRide, TheOwnRiderReleasesTheLoadingScreenAndEveryRiderFollowsTheServer) {
    EXPECT_EQ(session->myPlayer->gameObject->name, Player::MyPlayerName);
    EXPECT_FALSE(world->WaitingForPlayerReady);
    Engine::Handle<Engine::GameObject> inRace = runtime->Find("GameUI/Ingame");
    ASSERT_TRUE(inRace);
    EXPECT_TRUE(inRace->ActiveInHierarchy()) << "the own rider shows the in-race screen";
    Engine::Handle<RemotePlayer> a = Join(201), b = Join(202);
    ASSERT_TRUE(a);
    ASSERT_TRUE(b);
    EXPECT_EQ(a->gameObject->name, "RemotePlayer_$201");
    EXPECT_EQ(session->remotePlayers.size(), 3u);
    // Neither the rider's own model nor its physiology drives it.
    EXPECT_TRUE(a->riderController->PowerSource().FollowsServer());
    EXPECT_FALSE(a->gameObject->GetComponent<RiderAI>()->Enabled());

    // Between states the follower runs on at the server's speed.
    const float length = SplineLength();
    a->ApplyServerState(State(0.2f, 8.0f));
    b->ApplyServerState(State(0.21f, 6.0f));
    Own().ApplyServerState(State(0.19f, 7.0f));
    Ride(1.0f);
    EXPECT_NEAR(a->MouseController->Distance() - 0.2f * length, 8.0f, 0.5f);
    EXPECT_NEAR(b->MouseController->Distance() - 0.21f * length, 6.0f, 0.5f);
    EXPECT_NEAR(Own().MouseController->Distance() - 0.19f * length, 7.0f, 0.5f);
    EXPECT_FLOAT_EQ(a->SpeedMps(), 8.0f);
    Ride(3.0f);
    // The bodies have caught up with their followers, in the server's order.
    for (RemotePlayer* r : {a.Get(), b.Get(), &Own()}) {
        SCOPED_TRACE(r->gameObject->name);
        EXPECT_LT(Engine::Vector3::Distance(r->transform->Position(), r->MousePosition()), 4.0f);
    }

    // A state behind the locally advanced place moves the follower back at once; the body
    // eases back rather than jumping.
    const Engine::Vector3 before = a->transform->Position();
    a->ApplyServerState(State(0.2f, 8.0f));
    EXPECT_FLOAT_EQ(a->MouseController->TF(), 0.2f);
    runtime->Step(Frame);
    const float eased = Engine::Vector3::Distance(before, a->transform->Position());
    EXPECT_GT(eased, 0.0f);
    EXPECT_LT(eased, Engine::Vector3::Distance(before, a->MousePosition()));
    // More than 50 units away the body jumps.
    a->ApplyServerState(State(0.8f, 8.0f));
    runtime->Step(Frame);
    EXPECT_LT(Engine::Vector3::Distance(a->transform->Position(), a->MousePosition()), 1.0f);

    // The state's figures reach the record and the controller.
    RemotePlayer::ServerState full = State(0.5f, 5.0f);
    full.place = 2;
    full.ping = 40;
    full.distance = 1234;
    full.forward = false;
    b->ApplyServerState(full);
    EXPECT_EQ(b->onlinePlayer->position, 2);
    EXPECT_EQ(b->onlinePlayer->ping, 40.0f);
    EXPECT_FALSE(b->onlinePlayer->fwd);
    EXPECT_EQ(b->riderController->distanceRidden, 1234.0f);
    runtime->Step(Frame);
    EXPECT_EQ(b->MouseController->direction, Engine::MovementDirection::Backward);

    world->RemoveRemotePlayer(201);
    world->RemoveRemotePlayer(202);
    runtime->Step(Frame);
}

TEST_F(OnlineRide, AStaleServerSpeedGivesWayToTheLocalModelUntilTheNextState) {
    Engine::Handle<RemotePlayer> r = Join(203);
    ASSERT_TRUE(r);
    // Before the start line, where the rider has not started riding.
    r->ApplyServerState(State(0.0f, 6.0f));
    r->onlinePlayer->power = 250;
    Ride(1.9f);
    ASSERT_GT(r->riderController->distanceFromStartline, 0.0f);
    EXPECT_FLOAT_EQ(r->SpeedMps(), 6.0f) << "not stale yet";
    // 2.1 s without a server speed: before the rider has started riding the model gives 0.
    Ride(0.25f);
    EXPECT_EQ(r->SpeedMps(), 0.0f);
    EXPECT_FALSE(r->IsMoving());
    // Once it rides, its own power drives the local model.
    r->riderController->riderAI->SetStartedRiding(true);
    Ride(1.0f);
    EXPECT_GT(r->SpeedMps(), 0.0f);
    EXPECT_FLOAT_EQ(r->riderController->watts, 250.0f);
    // The next server state takes over again.
    r->ApplyServerState(State(0.05f, 9.0f));
    runtime->Step(Frame);
    EXPECT_FLOAT_EQ(r->SpeedMps(), 9.0f);
    world->RemoveRemotePlayer(203);
    runtime->Step(Frame);
}

TEST_F(OnlineRide, AJunctionTurnIsReportedHeldAndReleasedWhenTheServerMovesTheRider) {
    std::shared_ptr<const World::SplineList> roads = world->RouteSplines();
    ASSERT_GE(roads->size(), 2u);
    Engine::Handle<GameSpline> junction = (*roads)[0], join = (*roads)[1];
    ASSERT_TRUE(world->GetRemoteSpline(junction->checksum) == junction);
    Engine::Handle<Engine::GameObject> holder = runtime->CreateObject("TestJunction");
    Engine::Handle<Kelm::JunctionOption> option = holder->AddComponent<Kelm::JunctionOption>();
    option->junctionSpline = junction;
    option->joinCp = join->ControlPoint(join->ControlPointCount() / 2);
    option->joinNormal = -1;
    sender.joins.clear();
    sender.queued.clear();

    Own().ApplyServerState(State(0.4f, 7.0f));
    runtime->Step(Frame);
    Own().DoJunctionTurn(option);
    ASSERT_EQ(sender.joins.size(), 1u);
    EXPECT_EQ(sender.joins[0].checksum, junction->checksum);
    EXPECT_TRUE(sender.joins[0].fwd);
    ASSERT_EQ(sender.queued.size(), 1u);
    EXPECT_EQ(sender.queued[0].checksum, join->checksum);
    EXPECT_FLOAT_EQ(sender.queued[0].tf, option->joinCp->TF());
    EXPECT_FALSE(sender.queued[0].fwd);
    // Held: the follower waits, the body turns hardly at all, for as long as no answer comes.
    Ride(0.5f);
    EXPECT_FALSE(Own().MouseController->IsPlaying());
    EXPECT_TRUE(Own().stiffenPosRotLerp);
    EXPECT_EQ(Own().RiderRotateSpeed(), 0.001f);

    // The server's spline update puts the rider on the junction spline; 0.1 s later it rides
    // freely, and the session follows its own rider's spline.
    world->PutRemotePlayerOnSpline(OwnId, junction->checksum, sender.joins[0].tf, true);
    EXPECT_TRUE(Own().MouseController->IsPlaying());
    Ride(0.2f);
    EXPECT_FALSE(Own().stiffenPosRotLerp);
    EXPECT_TRUE(session->spline == junction);

    // Back onto the ride's route spline, by a spline this client does not have yet: it is
    // asked for and the rider waits off any spline until it is stored.
    sender.requested.clear();
    const std::string unknown(32, 'c');
    world->PutRemotePlayerOnSpline(OwnId, unknown, 0.1f, true);
    EXPECT_EQ(sender.requested, std::vector<std::string>{unknown});
    EXPECT_FALSE(Own().MouseController->spline);
    runtime->Step(Frame);
    EXPECT_FALSE(Own().MouseController->spline);
    world->AddRemoteSpline(unknown, junction);
    runtime->Step(Frame);
    EXPECT_TRUE(Own().MouseController->spline == junction);
    EXPECT_FLOAT_EQ(Own().MouseController->TF(), 0.1f);
    world->splineStore.erase(unknown);

    world->PutRemotePlayerOnSpline(OwnId, Checksum(), 0.2f, true);
    runtime->Step(Frame);
    EXPECT_EQ(Own().MouseController->spline.Get(), &Route());
    EXPECT_EQ(session->spline.Get(), &Route());
    runtime->Destroy(*holder);
}

TEST_F(OnlineRide, ARiderLeavingMidRideTakesItsFollowerAndLeavesNothingBehind) {
    const auto followers = [] {
        return runtime->FindObjectsOfType<Engine::SplineFollower>().size();
    };
    const std::size_t before = followers();
    const std::size_t players = session->players.size();
    sender.requested.clear();
    for (int round = 0; round < 3; ++round) {
        Engine::Handle<RemotePlayer> r = Join(204);
        ASSERT_TRUE(r);
        EXPECT_TRUE(sender.requested.empty()) << "its spline is known";
        Engine::Handle<Engine::GameObject> mouse = r->Mouse;
        ASSERT_TRUE(mouse);
        EXPECT_EQ(mouse->name, "RemotePlayer_$204_RemoteMouse");
        r->ApplyServerState(State(0.35f, 8.0f));
        Ride(0.5f);
        world->RemoveRemotePlayer(204);
        runtime->Step(Frame);
        EXPECT_FALSE(r);
        EXPECT_FALSE(mouse) << "the follower goes with its rider";
        EXPECT_FALSE(world->GetRemotePlayerById(204));
    }
    EXPECT_EQ(followers(), before);
    EXPECT_EQ(session->players.size(), players);
    world->RemoveRemotePlayer(999);  // an id without a rider changes nothing
    EXPECT_EQ(session->players.size(), players);
}

TEST_F(OnlineRide, OnlyTheOwnRiderSendsItsReadingsFourTimesASecond) {
    Engine::Handle<RemotePlayer> other = Join(205);
    ASSERT_TRUE(other);
    Ride(0.5f);
    sender.readings.clear();
    // Frames of 0.1 s: a send, none 0.1 and 0.2 s later, the next past 0.25 s.
    for (int i = 0; i < 20; ++i)
        runtime->Step(0.1f);
    ASSERT_GE(sender.readings.size(), 6u);
    EXPECT_LE(sender.readings.size(), 7u) << "one rider sends, about every 0.3 s in 0.1 s frames";
    for (std::size_t i = 1; i < sender.readings.size(); ++i)
        EXPECT_NEAR(sender.readings[i].at - sender.readings[i - 1].at, 0.3, 1e-3);
    // No trainer is paired: zeros, and no speed.
    for (const RecordingSender::Sent& sent : sender.readings) {
        EXPECT_EQ(sent.reading.Power, 0);
        EXPECT_EQ(sent.reading.Cadence, 0);
        EXPECT_EQ(sent.reading.Heartrate, 0);
        EXPECT_EQ(sent.reading.Speed, 0.0f);
    }

    // A relayed reading changes power, cadence and heart rate only, and the rider shows its
    // own figures, never the player's trainer.
    other->ApplyServerState(State(0.3f, 7.5f));
    other->RemoteMetrics->Receive({310, 92, 151, 40.0f});
    runtime->Step(Frame);
    EXPECT_EQ(other->onlinePlayer->power, 310);
    EXPECT_EQ(other->onlinePlayer->bpm, 151);
    EXPECT_EQ(other->onlinePlayer->speed, 7.5f);
    EXPECT_FLOAT_EQ(other->riderController->watts, 310.0f);
    EXPECT_FLOAT_EQ(other->riderController->Cadence(), 92.0f);
    EXPECT_EQ(other->riderController->bpm, 151);
    // With the game connection down the own rider shows its trainer; the others keep theirs.
    Own().RemoteMetrics->Receive({200, 80, 120, 0});
    sender.connected = false;
    runtime->Step(Frame);
    EXPECT_EQ(Own().Power(), 0);
    EXPECT_EQ(other->Power(), 310);
    {
        // Nor does the own rider send, or complain of a missing ticket, while the link is down.
        Engine::LogCapture log;
        sender.readings.clear();
        for (int i = 0; i < 5; ++i)
            runtime->Step(0.1f);
        EXPECT_TRUE(sender.readings.empty());
        EXPECT_FALSE(log.Contains(RemoteMetrics::NoTicketError));
    }
    sender.connected = true;
    runtime->Step(Frame);
    EXPECT_EQ(Own().Power(), 200);
    world->RemoveRemotePlayer(205);
    runtime->Step(Frame);
}

TEST_F(OnlineRide, ReceivedSplinesAreCheckedBeforeTheyAreStored) {
    // A spline of another player's: three points off the ride's route, as its record.
    Engine::Handle<GameSpline> made = runtime->CreateObject("Theirs")->AddComponent<GameSpline>();
    for (const Engine::Vector3& p : {Engine::Vector3(0, 0, 0), {0, 0, 50}, {0, 0, 100}})
        made->GetSpline().AddPoint(p);
    made->RefreshSpline();
    const std::string json = SplineMaker::SplineToJSON(made.Get());
    runtime->Destroy(*made->gameObject);
    const std::string theirs = Vendor::GetMD5checksum(json);
    const std::vector<std::uint8_t> gzip = Engine::Gzip::Compress(json);
    const std::string own = Checksum();
    const std::string ownJson = SplineMaker::SplineToJSON(&Route());
    ASSERT_LT(json.size(), 4000u);
    ASSERT_EQ(Vendor::GetMD5checksum(ownJson), own);

    // A rider waiting for that spline, which its arrival asked for once.
    sender.requested.clear();
    Engine::Handle<RemotePlayer> waiting = Join(206, theirs);
    ASSERT_TRUE(waiting);
    EXPECT_EQ(sender.requested, std::vector<std::string>{theirs});
    EXPECT_FALSE(waiting->onlinePlayer->Spline);
    waiting->ApplyServerState(State(0.5f, 5.0f));
    runtime->Step(Frame);
    const Engine::Vector3 standing = waiting->transform->Position();
    Ride(0.5f);
    EXPECT_EQ(waiting->transform->Position(), standing) << "no spline: it stands";
    EXPECT_FALSE(waiting->MouseController->spline);

    using R = World::ReceivedSpline;
    const std::string bigText(4096, ' ');
    struct Case {
        const char* name;
        std::vector<std::uint8_t> gzip;
        std::string checksum;
        R expected;
    } cases[] = {
        {"MD5 of other bytes", Engine::Gzip::Compress(json + " "), theirs, R::BadChecksum},
        {"not a checksum", gzip, "../RouteSpline", R::BadChecksum},
        {"larger than the cap", Engine::Gzip::Compress(bigText), Vendor::GetMD5checksum(bigText),
         R::TooLarge},
        {"not gzip", std::vector<std::uint8_t>(json.begin(), json.end()), theirs, R::Unreadable},
        {"the own route's checksum", Engine::Gzip::Compress(ownJson), own, R::OwnSpline},
        {"a good one", gzip, theirs, R::Stored},
        {"the same again", gzip, theirs, R::AlreadyStored},
    };
    world->maxReceivedSplineBytes = 4000;
    const Engine::Handle<GameSpline> ownSpline = world->GetRemoteSpline(own);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(world->ReceiveSplineData(c.gzip, c.checksum), c.expected);
        EXPECT_TRUE(world->GetRemoteSpline(own) == ownSpline) << "the own route stays";
        if (c.expected == R::Stored) {
            Engine::Handle<GameSpline> stored = world->GetRemoteSpline(theirs);
            ASSERT_TRUE(stored);
            EXPECT_EQ(stored->gameObject->name, "Spline_" + theirs);
            // The waiting rider is on it from its start.
            EXPECT_TRUE(waiting->MouseController->spline == stored);
            EXPECT_EQ(waiting->MouseController->TF(), 0.0f);
            waiting->ApplyServerState(State(0.4f, 5.0f));
            Ride(0.5f);
        }
    }
    world->maxReceivedSplineBytes = std::size_t{64} * 1024 * 1024;
    // Sent again, it reset nobody: the rider rode on from where the server put it.
    EXPECT_GT(waiting->MouseController->TF(), 0.4f);
    // Filing the same checksum again (a rebuilt copy) keeps the rider's place too.
    const float tf = waiting->MouseController->TF();
    Engine::Handle<GameSpline> copy = SplineMaker::JSONToSpline(json);
    world->AddRemoteSpline(theirs, copy);
    EXPECT_TRUE(waiting->MouseController->spline == copy);
    EXPECT_FLOAT_EQ(waiting->MouseController->TF(), tf);
    world->RemoveRemotePlayer(206);
    runtime->Step(Frame);
}

TEST_F(OnlineRide, TheServerMovesOnlyOnlineRidersAndSetsTheWeather) {
    Engine::Handle<RemotePlayer> r = Join(207);
    ASSERT_TRUE(r);
    Engine::Handle<Engine::GameObject> route = runtime->Find("RouteSpline");
    ASSERT_TRUE(route);
    const Engine::Vector3 routeAt = route->transform.Position();
    EXPECT_TRUE(world->MoveObjectForServer("RemotePlayer_$207", {5, 6, 7}));
    EXPECT_EQ(r->transform->Position(), Engine::Vector3(5, 6, 7));
    for (const char* name : {"RouteSpline", "Game", "RemotePlayer_$207_RemoteMouse", ""}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(world->MoveObjectForServer(name, {1, 2, 3}));
    }
    EXPECT_EQ(route->transform.Position(), routeAt);

    world->ApplyServerWeather(Kelm::Weather::Rain, 50000, 12, 90);
    EXPECT_EQ(session->weather, Kelm::Weather::Rain);
    EXPECT_EQ(session->timeOfDay, 50000.0f);
    EXPECT_EQ(session->windSpeed, 12.0f);
    EXPECT_EQ(session->windAngle, 90.0f);
    world->ApplyServerWeather(Kelm::Weather::Clear, 36000, 0, 0);
    world->RemoveRemotePlayer(207);
    runtime->Step(Frame);
}

TEST_F(OnlineRide, ARiderSentForASessionThatEndedIsNotAddedToTheNext) {
    // A session whose route spline is not there yet: the rider waits for it.
    Engine::Handle<Engine::GameObject> route = runtime->Find("RouteSpline");
    ASSERT_TRUE(route);
    auto ended = std::make_shared<Kelm::SessionTraining>(
        nullptr, nullptr, nullptr, Kelm::Discipline::Road,
        std::vector<std::shared_ptr<Kelm::Rider>>{}, 0.0f, Kelm::Weather::Clear);
    route->name = "RouteSplineHidden";
    world->session = ended;
    world->AddRemotePlayerWhenReady(Record(208, Checksum()));
    runtime->Step(Frame);
    EXPECT_TRUE(ended->players.empty()) << "it waits for the route spline";
    // That session ends and the ride's own comes back: the rider goes nowhere.
    world->session = session;
    route->name = "RouteSpline";
    Ride(0.2f);
    EXPECT_FALSE(world->GetRemotePlayerById(208));
    EXPECT_TRUE(ended->players.empty());
    EXPECT_EQ(session->remotePlayers.size(), 1u);
}

TEST_F(OnlineRide, TheServersDecodedMessagesReachTheirRidersAndNoOthers) {
    Engine::Handle<RemotePlayer> r = Join(209);
    ASSERT_TRUE(r);
    WorldOnlineMessages messages(*world);
    GameMessages::RiderState state;
    state.playerId = 209;
    state.position = 0.3f;
    state.speed = 6.5f;
    state.place = 3;
    state.pedalMode = static_cast<int>(PedalMode::OutOfSaddle);
    messages.RiderState(state);
    messages.Reading({209, 280, 95, 160});
    EXPECT_FLOAT_EQ(r->MouseController->TF(), 0.3f);
    EXPECT_EQ(r->onlinePlayer->position, 3);
    EXPECT_EQ(r->onlinePlayer->power, 280);
    EXPECT_EQ(r->riderController->riderPose->PosePedalMode(), PedalMode::OutOfSaddle);
    // A message for a rider that is not in the session changes nobody.
    state.playerId = 999;
    state.position = 0.9f;
    messages.RiderState(state);
    messages.Reading({999, 1, 1, 1});
    messages.Rollout(999);
    EXPECT_FLOAT_EQ(r->MouseController->TF(), 0.3f);
    EXPECT_EQ(r->onlinePlayer->power, 280);
    EXPECT_FALSE(r->riderController->riderAI->StartedRiding());
    messages.Rollout(209);
    EXPECT_TRUE(r->riderController->riderAI->StartedRiding());

    const int started = session->ridersStartedRamp;
    messages.StartRamp();
    messages.PlayersTotal(12);
    EXPECT_EQ(session->ridersStartedRamp, started + 1);
    EXPECT_EQ(session->playersTotal, 12);
    // A room of a type no online session has starts nothing; neither does one while a ride
    // runs.
    GameMessages::JoinRoom room;
    room.mapId = "RidersParadise";
    room.sessionType = "Picnic";
    EXPECT_FALSE(messages.JoinRoom(room, nullptr, {}));
    room.sessionType = "freeride";
    EXPECT_FALSE(messages.JoinRoom(room, nullptr, {}));
    EXPECT_TRUE(world->session == session);
    messages.RemovePlayer(209);
    runtime->Step(Frame);
    EXPECT_FALSE(r);
}

// Rider states arrive by UDP in any order: one sent before the last one applied is dropped,
// a far step back (the server placing the rider anew) is taken.
TEST_F(OnlineRide, ARiderStateOlderThanTheLastOneAppliedIsDropped) {
    Engine::Handle<RemotePlayer> r = Join(211);
    ASSERT_TRUE(r);
    WorldOnlineMessages messages(*world);
    struct Case {
        float distance, tf;
        bool applied;
    };
    const Case cases[] = {
        {100.0f, 0.30f, true},    // the first state
        {108.0f, 0.31f, true},    // the next one
        {104.0f, 0.305f, false},  // sent between the two, come late
        {108.0f, 0.31f, true},    // the same distance again: a rider standing still
        {116.0f, 0.32f, true},   {20.0f, 0.05f, true},  // far behind: put back by the server
        {21.0f, 0.051f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.distance);
        const float before = r->MouseController->TF();
        GameMessages::RiderState state;
        state.playerId = 211;
        state.position = c.tf;
        state.speed = 6.0f;
        state.distance = c.distance;
        messages.RiderState(state);
        EXPECT_FLOAT_EQ(r->MouseController->TF(), c.applied ? c.tf : before);
        if (c.applied)
            EXPECT_EQ(r->riderController->distanceRidden, c.distance);
        runtime->Step(Frame);
    }
    world->RemoveRemotePlayer(211);
    runtime->Step(Frame);
}

TEST_F(OnlineRide, TheSidewaysOffsetEasesAndStaysOnTheRoad) {
    Engine::Handle<RemotePlayer> r = Join(210);
    ASSERT_TRUE(r);
    r->ApplyServerState(State(0.3f, 9.0f));
    for (int i = 0; i < 3; ++i)
        r->AddAvoidance({0.8f, 5, 5});
    EXPECT_EQ(r->avoidance, 1.0f);
    r->onlinePlayer->roadOffset = 10;  // far past the road's edge
    runtime->Step(Frame);
    const float edge = r->MaxRoadOffset();
    EXPECT_FLOAT_EQ(edge, (r->riderController->RoadWidth() - 0.5f) * 0.5f);
    EXPECT_FLOAT_EQ(r->RoadOffset().x, edge);
    // Eased, never faster than 2 units a second, and never past the edge.
    float last = r->roadOffsetLerped.x;
    for (int i = 0; i < 60; ++i) {
        runtime->Step(Frame);
        EXPECT_LE(r->roadOffsetLerped.x - last, 2.0f * Frame + 1e-4f);
        EXPECT_LE(r->roadOffsetLerped.x, edge + 1e-4f);
        last = r->roadOffsetLerped.x;
    }
    EXPECT_GT(last, 0.0f);
    world->RemoveRemotePlayer(210);
    runtime->Step(Frame);
}
