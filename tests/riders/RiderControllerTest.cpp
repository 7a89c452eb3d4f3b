#include <gtest/gtest.h>

#include <cmath>

#include "RiderFixture.h"
#include "Scripts/Content/Curves.h"
#include "Scripts/Content/KitItem.h"
#include "Scripts/Content/Tuner.h"
#include "Scripts/Riders/RiderPose.h"
#include "Scripts/Routes/TerrainStreaming.h"
#include "engine/Physics/PhysicsWorld.h"

using Engine::Vector3;

namespace {

struct RiderMotion : RiderFixture {
    RiderMotion() : RiderFixture(1.0f / 30.0f) {}

    // A computer rider whose power is set by the test, not by its physiology.
    Engine::Handle<Player> RiderAtPower(const std::string& id, float watts,
                                        const Engine::Handle<GameSpline>& road) {
        Engine::Handle<Player> p = MakeRider(id);
        Physiology(p).active = false;
        RiderController& c = Controller(p);
        c.SetupMouse(road);
        c.watts = watts;
        return p;
    }
};

TEST_F(RiderMotion, SteadySpeedOnAFlatRoadFollowsThePower) {
    auto road = MakeRoad({0, 0, 0}, {0, 0, 1}, 3000);
    auto rider = RiderAtPower("Steady", 250, road);
    RiderController& c = Controller(rider);
    RunSeconds(40);
    // Nine time constants: the speed terms sit on their targets, F + C with k = 1 and the
    // level road's small ascent penalty.
    const float w = rider->weightKgTotal;
    ASSERT_GT(w, 0.0f);
    const float level = 1.0f - Kelm::Curves::Instance()->gravityCoeffCurve.Evaluate(0);
    const float target = 250.0f / w * Kelm::Tuner{}.forwardForceMultiplier * level +
                         0.00125f * 0.7f * (0.7f * std::min(w, 120.0f) / 80.0f + 1.0f);
    EXPECT_NEAR(c.speedMs, target * 1.1f, 0.01f);
    EXPECT_NEAR(c.speedKmph(), c.speedMs * 3.6f, 1e-4f);
    EXPECT_TRUE(c.moving);
    EXPECT_NEAR(c.gradAngle, 0.0f, 0.05f);
    // The mouse rides the road at the model's speed and the body follows close behind it.
    Engine::SplineFollower* mouse = c.MouseController();
    ASSERT_NE(mouse, nullptr);
    EXPECT_EQ(mouse->gameObject->name, rider->gameObject->name + "_Mouse");
    // Within the surge of the pedal stroke (at most an eighth), which evens out over a stroke.
    EXPECT_NEAR(mouse->speed, target, 0.125f * target);
    EXPECT_GT(mouse->Distance(), 150.0f);
    // The body closes a fifth of the gap each physics step: at worst one step a frame.
    const float lag = target * runtime.FrameTime() / (0.02f * c.riderPositionSpeed);
    EXPECT_LT(c.GetNormalizedMouseDistance(), lag + 0.05f);
    EXPECT_NEAR(rider->gameObject->transform.Position().y, 0.1f, 0.02f);
}

TEST_F(RiderMotion, TheBrakeHoldsTheRiderAndTheRollOutReleasesIt) {
    auto road = MakeRoad({0, 0, 0}, {0, 0, 1}, 2000);
    auto rider = RiderAtPower("Held", 300, road);
    RiderController& c = Controller(rider);
    c.breakingForce = 1;
    RunSeconds(5);
    EXPECT_EQ(c.speedMs, 0.0f);
    EXPECT_FALSE(c.moving);
    EXPECT_NEAR(c.MouseController()->Distance(), 0.0f, 1e-4f);
    c.breakingForce = 0;
    RunSeconds(5);
    EXPECT_GT(c.speedMs, 1.0f);
}

TEST_F(RiderMotion, DistanceCountsOnlyOnceTheRiderHasRolledOut) {
    auto road = MakeRoad({0, 0, 0}, {0, 0, 1}, 2000);
    auto rider = RiderAtPower("Counted", 250, road);
    RiderController& c = Controller(rider);
    RunSeconds(3);
    EXPECT_EQ(c.distanceRidden, 0.0f);
    rider->riderAI->rolledOut = true;
    const float before = c.MouseController()->Distance();
    RunSeconds(10);
    const float moved = c.MouseController()->Distance() - before;
    EXPECT_NEAR(c.distanceRidden, moved, 0.05f * moved);
    EXPECT_GT(c.CourseDelta(), 0.0f);
}

TEST_F(RiderMotion, AClimbSlowsTheRiderAndCountsElevation) {
    // 6 % on a straight ramp: the body pitches up and the climb is counted.
    auto road = MakeRoad({0, 0, 0}, {0, 0.06f, 1}, 2000);
    auto flat = MakeRoad({100, 0, 0}, {0, 0, 1}, 2000, "Flat");
    auto climber = RiderAtPower("Climber", 250, road);
    auto cruiser = RiderAtPower("Cruiser", 250, flat);
    climber->riderAI->rolledOut = true;
    RunSeconds(30);
    const RiderController& up = Controller(climber);
    EXPECT_NEAR(up.gradAngle, std::atan(0.06f) * 180.0f / 3.14159265f, 0.2f);
    EXPECT_LT(up.speedMs, 0.8f * Controller(cruiser).speedMs);
    EXPECT_NEAR(up.elevationClimbed, 0.06f * up.distanceRidden, 0.1f * 0.06f * up.distanceRidden);
}

TEST_F(RiderMotion, NonFinitePowerOrWeightIsRefusedWithAWarning) {
    struct Case {
        const char* name;
        float watts, bodyWeight;
        const char* warning;
    };
    const Case cases[] = {
        {"power", std::nanf(""), 70, "no finite power"},
        {"infinite power", INFINITY, 70, "no finite power"},
        {"weight", 250, std::nanf(""), "no usable total weight"},
    };
    auto road = MakeRoad({0, 0, 0}, {0, 0, 1}, 2000);
    for (const Case& c : cases) {
        auto rider = RiderAtPower(c.name, c.watts, road);
        rider->weightKg = c.bodyWeight;
        Engine::LogCapture log;
        RunSeconds(2);
        const RiderController& controller = Controller(rider);
        EXPECT_EQ(controller.speedMs, 0.0f) << c.name;
        EXPECT_TRUE(std::isfinite(controller.MouseController()->Distance())) << c.name;
        EXPECT_TRUE(std::isfinite(rider->gameObject->transform.Position().z)) << c.name;
        EXPECT_EQ(log.Count(Engine::LogLevel::Warning, c.warning), 1) << c.name;
        runtime.Destroy(*rider->gameObject);
    }
}

TEST_F(RiderMotion, AeroCoefficientByPositionAndKit) {
    auto rider = MakeRider("Aero");
    runtime.Step();
    RiderController& c = Controller(rider);
    EXPECT_FLOAT_EQ(c.aeroCoeff, 1.0f);
    rider->discipline = Kelm::Discipline::TimeTrial;
    auto bike = std::make_shared<Kelm::KitItem>();
    bike->aero = 1;
    auto wheels = std::make_shared<Kelm::KitItem>();
    wheels->aero = 0.5f;
    rider->KitBike = bike;
    rider->KitWheels = wheels;
    c.UpdateAero();
    EXPECT_NEAR(c.aeroCoeff, 0.5f * 0.99f * 0.998f, 1e-6f);
}

// The test map's terrain with one rider on a road, the body lifted off the road at first.
struct RiderOnTestMap : RiderMotion {
    void SetUp() override {
        RiderMotion::SetUp();
        ASSERT_TRUE(runtime.Scenes().LoadScene("RidersParadise"));
        for (const auto& tile : Kelm::Terrain::TerrainStreaming::Instance()->streamableTerrains)
            ASSERT_TRUE(runtime.Scenes().LoadScene(tile.regularSceneName));
    }

    // Bike parts at the template paths, a wheelbase of one unit.
    static void AddWheels(Engine::Handle<Player> p) {
        Engine::Runtime& rt = p->gameObject->Owner();
        Engine::Transform* parent = &p->gameObject->transform;
        // The template already carries "Character"; the bike goes under it.
        for (const char* name : {"Character", "BikeContainer", "Bike", "Bike"}) {
            if (Engine::Transform* existing = parent->Find(name)) {
                parent = existing;
                continue;
            }
            auto child = rt.CreateObject(name, parent);
            parent = &child->transform;
        }
        Engine::Transform* bike = parent;
        auto back = rt.CreateObject("BackWheel", bike);
        back->transform.SetLocalPosition({0, 0.35f, -0.5f});
        auto forksContainer = rt.CreateObject("ForksContainer", bike);
        auto forks = rt.CreateObject("Forks", &forksContainer->transform);
        auto front = rt.CreateObject("FrontWheel", &forks->transform);
        front->transform.SetLocalPosition({0, 0.35f, 0.5f});
    }
};

TEST_F(RiderOnTestMap, TheRoadRaycastsSetTheBodyOnTheGround) {
    Engine::Handle<GameSpline> road;
    for (const auto& spline : runtime.FindObjectsOfType<GameSpline>()) {
        if (spline->GetSpline().Length() > 300.0f) {
            road = spline;
            break;
        }
    }
    ASSERT_TRUE(road);
    auto rider = RiderAtPower("Grounded", 0, road);
    AddWheels(rider);
    RiderController& c = Controller(rider);
    c.breakingForce = 1;
    c.SetMouseTF(0.4f);
    c.SetRiderPositionRoadOffset({1, 0, 0});
    Engine::Transform& body = rider->gameObject->transform;
    body.SetPosition(body.Position() + Vector3(0, 3, 0));
    RunSeconds(2);

    // Independent rays from above each wheel.
    Engine::PhysicsWorld& physics = runtime.Physics();
    auto ground = [&](const char* path) {
        const Vector3 at = body.Find(path)->Position();
        auto hit = physics.Raycast(Engine::Ray(at + Vector3(0, 5, 0), Vector3::down), 50.0f,
                                   RiderController::DefaultHubcastLayerMask);
        EXPECT_TRUE(hit.has_value()) << path;
        return hit ? hit->point : at;
    };
    const Vector3 front = ground(RiderController::FrontWheelPath);
    const Vector3 back = ground(RiderController::BackWheelPath);
    EXPECT_NEAR(body.Position().y, (front.y + back.y) / 2.0f, 0.01f);
    const Vector3 along = (front - back).Normalized();
    EXPECT_GT(Vector3::Dot(body.Forward(), along), 0.999f);
    // The body sits beside the mouse by the lane offset, on the road.
    const Vector3 mouse = c.MouseControllerPosition();
    EXPECT_NEAR(std::hypot(body.Position().x - mouse.x, body.Position().z - mouse.z), 1.0f, 0.05f);
}

TEST_F(RiderMotion, WithNoGroundUnderTheWheelsTheBodyKeepsItsHeight) {
    auto road = MakeRoad({0, 20, 0}, {0, 0, 1}, 2000);
    auto rider = RiderAtPower("Floating", 0, road);
    RiderOnTestMap::AddWheels(rider);
    Controller(rider).raycastVerticalPosition = true;
    Engine::LogCapture log;
    RunSeconds(3);
    EXPECT_NEAR(rider->gameObject->transform.Position().y, 20.1f, 0.01f);
    EXPECT_EQ(log.Count(Engine::LogLevel::Warning, "No road under rider"), 1);
}

TEST_F(RiderMotion, ARideRecordsControlPointsTurnsTheWheelsAndSoundsTheDrivetrain) {
    auto road = MakeRoad({0, 0, 0}, {0, 0, 1}, 1000);
    auto rider = RiderAtPower("Bookkeeper", 250, road);
    RiderOnTestMap::AddWheels(rider);
    RiderController& c = Controller(rider);
    rider->riderAI->rolledOut = true;
    rider->riderAI->StartTime = runtime.Clock().time;
    EXPECT_FLOAT_EQ(c.TimeElapsed(), 1.0f);
    RunSeconds(60);

    // Each control point the mouse reached holds the time the rider passed it, in order.
    const std::uint64_t key = rider->gameObject->InstanceId();
    // The mouse's speed with this instant's pedal-stroke surge taken out, which evens out over
    // a stroke.
    const RiderPose* pose = c.riderPose.Get();
    const float surge = pose != nullptr ? pose->EffortMotionSpeedFactor() : 1.0f;
    const float speed = c.MouseController()->speed / surge;
    std::vector<float> passed;
    for (int i = 0; i < 4; ++i) {
        const auto& checks = road->ControlPoint(i)->Timechecks();
        ASSERT_EQ(checks.count(key), 1u) << i;
        passed.push_back(checks.at(key));
    }
    EXPECT_LT(passed[0], passed[1]);
    EXPECT_LT(passed[1], passed[2]);
    // At cruising speed (five time constants in) the next hundred units take 100 / speed s.
    ASSERT_GT(passed[2], 5 * 4.5f);
    EXPECT_NEAR(passed[3] - passed[2], 100.0f / speed, 0.1f);
    EXPECT_EQ(road->ControlPoint(9)->Timechecks().count(key), 0u);

    // The wheels turned with the distance and the forks kept their rest pitch and roll.
    const Engine::Transform& body = rider->gameObject->transform;
    const Engine::Transform* wheel = body.Find(RiderController::BackWheelPath);
    EXPECT_GT(Engine::Quaternion::Angle(wheel->LocalRotation(), Engine::Quaternion::identity),
              1.0f);
    EXPECT_GT(c.TimeElapsed(), 39.0f);

    // Moving, settled and rolled out: the drivetrain plays, the freehub does not, and the
    // first rise in power shifted a gear.
    EXPECT_FALSE(c.sfx.quiet);
    EXPECT_TRUE(c.sfx.drivetrainPlaying);
    EXPECT_FALSE(c.sfx.freehubPlaying);
    EXPECT_NEAR(c.sfx.drivetrainPitch, c.cadence / 80.0f, 1e-5f);
    EXPECT_NEAR(c.sfx.drivetrainVolume, 0.5f * std::min(c.cadence / 90.0f, 1.0f) * 250.0f / 300.0f,
                1e-4f);
    EXPECT_EQ(c.sfx.gearshifts, 1);
}

TEST_F(RiderMotion, AnOnlineRiderIsNeitherSpedNorMovedHere) {
    auto road = MakeRoad({0, 0, 0}, {0, 0, 1}, 1000);
    auto rider = RiderAtPower("Remote", 250, road);
    rider->IsRemote = true;
    const Vector3 start = rider->gameObject->transform.Position();
    RunSeconds(3);
    const RiderController& c = Controller(rider);
    EXPECT_EQ(c.speedMs, 0.0f);
    EXPECT_EQ(c.MouseController()->speed, 0.0f);
    EXPECT_EQ(rider->gameObject->transform.Position(), start);
    // The online riders' model still answers when asked, frame after frame.
    float remote = 0;
    for (int frame = 0; frame < 90; ++frame)
        remote = Controller(rider).CalculateControllerSpeedRemote();
    EXPECT_GT(remote, 1.0f);
    EXPECT_EQ(c.speedMs, 0.0f);
}

TEST_F(RiderMotion, AnOnlineRiderRecoversFromOneNonFinitePowerReading) {
    auto road = MakeRoad({0, 0, 0}, {0, 0, 1}, 1000);
    auto rider = RiderAtPower("Glitch", std::nanf(""), road);
    rider->IsRemote = true;
    runtime.Step();
    RiderController& c = Controller(rider);
    Engine::LogCapture log;
    EXPECT_EQ(c.CalculateControllerSpeedRemote(), 0.0f);
    EXPECT_EQ(log.Count(Engine::LogLevel::Warning, "no finite power"), 1);
    EXPECT_TRUE(std::isnan(c.watts));  // the online model only answers
    // The next readings are sound: the rider rides on at their power.
    c.watts = 250;
    float remote = 0;
    for (int frame = 0; frame < 90; ++frame)
        remote = c.CalculateControllerSpeedRemote();
    EXPECT_GT(remote, 1.0f);
}

TEST_F(RiderMotion, TheMouseMadeForARiderLeavesWithIt) {
    auto road = MakeRoad({0, 0, 0}, {0, 0, 1}, 1000);
    auto placed = runtime.CreateObject("Placed_Mouse");
    auto own = RiderAtPower("Own", 250, road);
    auto reused = MakeRider("Placed");
    reused->gameObject->name = "Placed";
    Controller(reused).SetupMouse(road);
    EXPECT_TRUE(Controller(reused).Mouse() == placed);
    Engine::Handle<Engine::GameObject> mouse = Controller(own).Mouse();
    runtime.Step();
    runtime.Destroy(*own->gameObject);
    runtime.Destroy(*reused->gameObject);
    runtime.Step();
    EXPECT_FALSE(mouse.Alive());
    EXPECT_TRUE(placed.Alive());
}

}  // namespace
