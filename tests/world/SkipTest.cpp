// The route skipper on a straight test road: where riders land, the time they are given,
// their tanks, and where the convoy goes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Scripts/Presentation/Car.h"
#include "Scripts/Presentation/Moto.h"
#include "Scripts/Riders/RiderEngine.h"
#include "Scripts/Routes/GameSpline.h"
#include "Scripts/World/Session.h"
#include "WorldFixture.h"
#include "engine/Core/RandomSource.h"
#include "engine/Spline/SplineFollower.h"

namespace {

constexpr float RoadLength = 100000;

struct Form {
    float fatigue, ftp, fitness;
    Kelm::TeamRole role = Kelm::TeamRole::RoadCaptain;
};
constexpr Form Top{1, Kelm::Rider::MaxFTP, 1};  // form 1
constexpr Form Bottom{0, 0, 0};                 // form 0

// A session on a straight road of 100000 units along x, rising `climb` units over its first
// half, and riders made of bare rider objects.
struct SkipTest : WorldFixture {
    std::shared_ptr<Kelm::Session> session = std::make_shared<Kelm::Session>();
    int made = 0;

    void SetUp() override {
        WorldFixture::SetUp();
        world->session = session;
    }

    void MakeRoad(float climb = 0) {
        auto road = runtime.CreateObject("RouteSpline")->AddComponent<GameSpline>();
        road->GetSpline().SetInterpolation(Engine::SplineInterpolation::Linear);
        for (int i = 0; i <= 100; ++i) {
            const float x = RoadLength * static_cast<float>(i) / 100.0f;
            const float y = i <= 50 ? climb * static_cast<float>(i) / 50.0f : climb;
            road->GetSpline().AddPoint({x, y, 0});
        }
        road->RefreshSpline();
        session->spline = road;
    }

    // Ids get a running number: riders of earlier cases stay in the scene with their
    // followers, which are found by name.
    Engine::Handle<Player> AddRider(const std::string& id, Form form, float startTf = 0.01f) {
        Engine::Handle<Player> player = MakeRider(id + std::to_string(++made), nullptr);
        player->gameObject->AddComponent<RiderEngine>();
        player->rider->stats.fatigue = form.fatigue;
        player->rider->stats.ftp = form.ftp;
        player->rider->stats.fitness = form.fitness;
        player->rider->role = form.role;
        player->riderController->SetupMouse(session->spline);
        player->riderController->MouseController()->SetTF(startTf);
        session->players.push_back(player);
        return player;
    }

    // Seeds the game's random source so that the next `riders` riders are not held back.
    void SeedWithoutLateRiders(int riders) {
        for (std::uint64_t seed = 1;; ++seed) {
            Engine::RandomSource probe(seed);
            bool late = false;
            for (int i = 0; i < riders && !late; ++i)
                late = probe.Value() > 0.8f;
            if (!late) {
                runtime.Random().Seed(seed);
                return;
            }
        }
    }

    static float Distance(const Engine::Handle<Player>& player) {
        return player->riderController->MouseController()->Distance();
    }
    static float Tank(const Engine::Handle<Player>& player) {
        return player->gameObject->GetComponent<RiderEngine>()->tank;
    }
    static float Elapsed(const Engine::Handle<Player>& player) {
        return player->riderController->TimeElapsedOffset;
    }
};

constexpr float Kmh(float kmh) {
    return kmh * 1000.0f / 3600.0f;
}

}  // namespace

TEST_F(SkipTest, HalfwayOnAFlatRoadPutsTheFrontOnTheTargetWithFiftyFiveKmh) {
    MakeRoad();
    // Nobody in top form: the front rider is shifted up from his own place onto the target.
    Engine::Handle<Player> front = AddRider("front", {0.5f, 5.0f, 0.8f});
    Engine::Handle<Player> weak = AddRider("weak", Bottom);
    SeedWithoutLateRiders(2);
    session->SetBunches({std::make_shared<const Kelm::Bunch>()});

    session->SkipTo(0.5f);

    EXPECT_NEAR(Distance(front), 50000.0f, 1.0f);
    EXPECT_NEAR(front->riderController->transform->Position().x, 50000.0f, 1.0f);
    EXPECT_NEAR(Elapsed(front), 50000.0f / Kmh(55), 1.0f);  // about 54.5 minutes
    const float formFront = (0.5f + 5.0f / Kelm::Rider::MaxFTP + 3 * 0.8f) / 5;
    const float hFront = 1 - 0.12f * (1 - formFront);
    EXPECT_NEAR(Tank(front), 1 - 0.3f * hFront, 1e-4f);
    EXPECT_NEAR(Tank(weak), 1 - 0.3f * 0.88f, 1e-4f);
    // The weak rider keeps his distance behind the front one.
    EXPECT_NEAR(Distance(front) - Distance(weak), 50000.0f * (hFront - 0.88f), 2.0f);
    EXPECT_TRUE(session->skippedRoute);
    EXPECT_TRUE(session->Bunches()->empty());
}

TEST_F(SkipTest, RidersOfEqualFormRideInOneGroup) {
    MakeRoad();
    std::vector<Engine::Handle<Player>> riders;
    for (int i = 0; i < 6; ++i)
        riders.push_back(AddRider("equal" + std::to_string(i), {0.4f, 4.0f, 0.6f},
                                  0.001f * static_cast<float>(i)));
    SeedWithoutLateRiders(6);
    session->SkipTo(0.5f);
    for (const auto& rider : riders) {
        EXPECT_NEAR(Distance(rider), 50000.0f, 1.0f) << rider->rider->id;
        EXPECT_FLOAT_EQ(Elapsed(rider), Elapsed(riders.front()));
    }
}

TEST_F(SkipTest, FormAndRoleSetHowFarBehindTheLeaderARiderLands) {
    struct Case {
        const char* name;
        Form form;
        float expected;  // distance behind a leader of form 1 on a skip to 50000
    };
    const float almostTop = 1 - 5 * 40 / (0.12f * 50000);  // lands 40 units short
    const Case cases[] = {
        {"captain in top form", Top, 0},
        {"form 0 keeps 88 %", Bottom, 50000 * 0.12f},
        {"domestique: form x 0.8",
         {1, Kelm::Rider::MaxFTP, 1, Kelm::TeamRole::Domestique},
         50000 * 0.12f * 0.2f},
        {"free rider: form x 0.9",
         {1, Kelm::Rider::MaxFTP, 1, Kelm::TeamRole::FreeRider},
         50000 * 0.12f * 0.1f},
        // Within 50 units of the rider before him: he joins that group.
        {"close behind joins the group", {1, Kelm::Rider::MaxFTP * almostTop, 1}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        session->players.clear();
        MakeRoad();
        Engine::Handle<Player> leader = AddRider("leader", Top);
        Engine::Handle<Player> other = AddRider("other", c.form);
        SeedWithoutLateRiders(2);
        session->SkipTo(0.5f);
        EXPECT_NEAR(Distance(leader), 50000.0f, 1.0f);
        EXPECT_NEAR(Distance(leader) - Distance(other), c.expected, 2.0f);
        EXPECT_NEAR(Tank(leader), 0.7f, 1e-4f);
    }
}

TEST_F(SkipTest, ClimbingLowersTheAverageSpeedDownToTwentyKmh) {
    struct Case {
        float climb;
        float kmh;
    };
    const Case cases[] = {{0, 55}, {900, 44}, {4000, 20}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.climb);
        session->players.clear();
        MakeRoad(c.climb);
        Engine::Handle<Player> leader = AddRider("leader", Top);
        SeedWithoutLateRiders(1);
        session->SkipTo(0.5f);
        const float target = session->spline->GetSpline().Length() * 0.5f;
        EXPECT_NEAR(Elapsed(leader), target / Kmh(c.kmh), 1.0f);
    }
}

TEST_F(SkipTest, ASkipToTheStartGivesNoTimeAndNoNumberTrouble) {
    MakeRoad();
    Engine::Handle<Player> rider = AddRider("rider", Bottom, 0.2f);
    session->SkipTo(0.0f);
    EXPECT_EQ(Distance(rider), 0.0f);
    EXPECT_EQ(Elapsed(rider), 0.0f);
    EXPECT_EQ(Tank(rider), 1.0f);
}

TEST_F(SkipTest, TeamCarsGoAheadOfTheFrontRiderAndMotorbikesMoveWithTheRiders) {
    struct Case {
        float position;
        float carDistance;
    };
    // At the very end the car stops at the road's end rather than beyond it.
    const Case cases[] = {{0.5f, 50050}, {0.2f, 20050}, {0.9998f, RoadLength}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.position);
        session->players.clear();
        session->cars.clear();
        session->motos.clear();
        MakeRoad();
        // Short of top form, so the riders are shifted up onto the target.
        Engine::Handle<Player> leader = AddRider("leader", {0.5f, 5.0f, 0.8f}, 0.1f);
        Engine::Handle<Player> second = AddRider("second", Bottom, 0.1f);
        const std::string n = std::to_string(made);
        auto car = runtime.CreateObject("Car" + n)->AddComponent<Car>();
        car->SetupMouse(session->spline);
        session->cars.push_back(car);
        auto moto = runtime.CreateObject("Moto" + n)->AddComponent<Moto>();
        moto->roadOffset = {2, 0, 0};
        moto->startDistanceOnSpline = 0.15f * RoadLength;
        moto->SetupMouse(session->spline);
        session->motos.push_back(moto);
        const float tfBefore = 0.1f;
        SeedWithoutLateRiders(2);

        session->SkipTo(c.position);

        EXPECT_NEAR(car->GetMouseTF() * RoadLength, c.carDistance, 1.0f);
        EXPECT_NEAR(car->transform->Position().x, c.carDistance, 1.0f);
        EXPECT_GE(car->transform->Position().x, leader->riderController->transform->Position().x);
        const float jump = (leader->riderController->MouseController()->TF() - tfBefore +
                            second->riderController->MouseController()->TF() - tfBefore) /
                           2;
        const float motoTf = std::min(0.15f + jump, 1.0f);
        EXPECT_NEAR(moto->GetMouseTF(), motoTf, 1e-4f);
        // Placed beside its follower at once.
        EXPECT_NEAR(moto->transform->Position().x, motoTf * RoadLength, 1.0f);
        EXPECT_NEAR(std::abs(moto->transform->Position().z), 2.0f, 1e-3f);
    }
}
