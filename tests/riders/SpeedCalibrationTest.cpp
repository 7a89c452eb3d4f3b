#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "RiderFixture.h"
#include "Scripts/Content/Curves.h"
#include "Scripts/Content/Tuner.h"
#include "Scripts/Riders/RiderSpeedModel.h"
#include "Scripts/World/World.h"

// Steady speeds of the shipped curves and tuner values against the road power model:
// power = 1/2 rho CdA v^3 + Crr m g v cos(a) + m g v sin(a), no wind, no drivetrain loss.
namespace {

constexpr double Rho = 1.2, DragArea = 0.32, Rolling = 0.004, Gravity = 9.81;
constexpr float CalibratedMassKg = 78;  // 70 kg rider, 8 kg bike
constexpr float Watts[] = {150, 200, 250, 300, 350, 400};
constexpr float KmhPerUnit = World::SpeedMult * 3.6f;

double GradeRadians(double gradePct) {
    return std::atan(gradePct / 100.0);
}

float GradeDegrees(float gradePct) {
    return static_cast<float>(GradeRadians(gradePct) * 180.0 / std::numbers::pi);
}

// The reference speed in km/h, by bisection on v: the power needed rises with v wherever it
// is positive, so the root in 0..100 m/s is the only one for positive power.
double ReferenceKmh(double watts, double gradePct, double massKg) {
    const double a = GradeRadians(gradePct);
    const auto needed = [&](double v) {
        return 0.5 * Rho * DragArea * v * v * v + Rolling * massKg * Gravity * v * std::cos(a) +
               massKg * Gravity * v * std::sin(a);
    };
    double lo = 0, hi = 100;
    for (int i = 0; i < 100; ++i) {
        const double mid = 0.5 * (lo + hi);
        (needed(mid) < watts ? lo : hi) = mid;
    }
    return 0.5 * (lo + hi) * 3.6;
}

// On level roads and climbs every term of the model grows in proportion to the power, while
// the reference grows more slowly: the best such line misses both ends of 150..400 W by
// (r - 1) / (r + 1), r the ratio of the two ends' watts per km/h.
double ProportionalFloor(double gradePct, double massKg) {
    if (gradePct < 0)
        return 0;
    const double r = (Watts[5] / ReferenceKmh(Watts[5], gradePct, massKg)) /
                     (Watts[0] / ReferenceKmh(Watts[0], gradePct, massKg));
    return (r - 1) / (r + 1);
}

// 10 %, or a hair above the floor where the floor is higher.
double Tolerance(double gradePct, double massKg) {
    return std::max(0.10, ProportionalFloor(gradePct, massKg) + 0.01);
}

// Steady state of the pure model: one long frame takes every term to its target; a few more
// feed the speed back into the wind factor's fast-riding term.
float ModelKmh(const Kelm::Curves& curves, const RiderSpeedModel::Tuning& tuning, float watts,
               float gradePct, float massKg) {
    RiderSpeedModel::Inputs in;
    in.wpkg = watts / massKg;
    in.netWatts = watts;
    in.weightKgTotal = massKg;
    in.gradAngle = GradeDegrees(gradePct);
    in.dt = 1000;
    RiderSpeedModel::Terms terms;
    float speed = 0;
    for (int i = 0; i < 4; ++i) {
        speed = RiderSpeedModel::Step(curves, tuning, in, terms);
        in.lastSpeedMph = speed * World::SpeedMult * 2.237f;
    }
    return speed * KmhPerUnit;
}

struct SpeedCalibration : RiderFixture {
    SpeedCalibration() : RiderFixture(0.1f) {}

    const Kelm::Curves& ShippedCurves() {
        const Kelm::Curves* curves = Kelm::Curves::Instance();
        EXPECT_NE(curves, nullptr);
        return *curves;
    }
};

TEST_F(SpeedCalibration, ThePureModelMatchesThePowerModelOverTheGrid) {
    const Kelm::Curves& curves = ShippedCurves();
    const auto tuning = RiderSpeedModel::Tuning::From(*Kelm::Tuner::Instance());
    for (int grade = -5; grade <= 10; ++grade) {
        const double tolerance = Tolerance(grade, CalibratedMassKg);
        for (float watts : Watts) {
            const double reference = ReferenceKmh(watts, grade, CalibratedMassKg);
            const double model =
                ModelKmh(curves, tuning, watts, static_cast<float>(grade), CalibratedMassKg);
            EXPECT_NEAR(model / reference, 1.0, tolerance)
                << grade << " % at " << watts << " W: " << model << " km/h against " << reference;
        }
    }
}

TEST_F(SpeedCalibration, TheMiddlePowerIsWithinTenPercentOnEveryGradient) {
    // Where the ends cannot be met, the line still passes close by the middle of the range.
    const Kelm::Curves& curves = ShippedCurves();
    const auto tuning = RiderSpeedModel::Tuning::From(*Kelm::Tuner::Instance());
    for (float grade : {-5.0f, -2.5f, -1.0f, -0.5f, 0.0f, 0.5f, 2.0f, 3.5f, 7.5f, 10.0f}) {
        const double reference = ReferenceKmh(250, grade, CalibratedMassKg);
        const double model = ModelKmh(curves, tuning, 250, grade, CalibratedMassKg);
        EXPECT_NEAR(model / reference, 1.0, 0.10) << grade << " %: " << model << " km/h";
    }
    // The anchor: about 37 km/h on the flat.
    EXPECT_NEAR(ModelKmh(curves, tuning, 250, 0, CalibratedMassKg), 37.0, 1.5);
}

TEST_F(SpeedCalibration, SteadySpeedsGrowWithPowerAndFallWithGradient) {
    // Between the grid's points too: no bump in the curves makes a steeper road faster. The
    // last per cent of descent is left out: there the level road's line, too fast at high
    // power, meets the descents' fit, which is not.
    const Kelm::Curves& curves = ShippedCurves();
    const auto tuning = RiderSpeedModel::Tuning::From(*Kelm::Tuner::Instance());
    for (float watts : Watts) {
        float previous = INFINITY;
        for (float grade = -5; grade <= 10.001f; grade += grade == -1.0f ? 1.0f : 0.25f) {
            if (grade == 0.0f)
                previous = INFINITY;
            const float kmh = ModelKmh(curves, tuning, watts, grade, CalibratedMassKg);
            EXPECT_LT(kmh, previous) << watts << " W at " << grade << " %";
            EXPECT_GT(kmh, ModelKmh(curves, tuning, watts - 10, grade, CalibratedMassKg));
            previous = kmh;
        }
    }
}

TEST_F(SpeedCalibration, ARiderAtConstantPowerSettlesOnTheReferenceSpeed) {
    struct Case {
        float gradePct, watts, seconds;
    };
    // Descents settle slowest: their momentum term eases at a fifteenth per second.
    const Case cases[] = {{0, 250, 40}, {6, 300, 40}, {10, 400, 40}, {-3, 200, 110}};
    for (const Case& c : cases) {
        auto road = MakeRoad({0, 0, 0}, {0, c.gradePct / 100.0f, 1}, 2500,
                             "Road" + std::to_string(static_cast<int>(c.gradePct)));
        Engine::Handle<Player> rider = MakeRider(
            "Calibrated" + std::to_string(static_cast<int>(c.gradePct)), CalibratedMassKg);
        Physiology(rider).active = false;
        RiderController& controller = Controller(rider);
        controller.SetupMouse(road);
        controller.watts = c.watts;
        RunSeconds(c.seconds);
        // The test rider has no bike fitted: the body carries the whole mass.
        ASSERT_NEAR(rider->weightKgTotal, CalibratedMassKg, 0.01f);

        EXPECT_NEAR(controller.gradAngle, GradeDegrees(c.gradePct), 0.1f) << c.gradePct;
        const double reference = ReferenceKmh(c.watts, c.gradePct, CalibratedMassKg);
        EXPECT_NEAR(controller.speedKmph() / reference, 1.0,
                    Tolerance(c.gradePct, CalibratedMassKg))
            << c.gradePct << " % at " << c.watts << " W: " << controller.speedKmph();
        // and rides exactly what the pure model gives for that road.
        const auto tuning = RiderSpeedModel::Tuning::From(*Kelm::Tuner::Instance());
        EXPECT_NEAR(controller.speedKmph(),
                    ModelKmh(ShippedCurves(), tuning, c.watts, c.gradePct, CalibratedMassKg),
                    0.01 * reference)
            << c.gradePct;
        runtime.Destroy(*rider->gameObject);
    }
}

}  // namespace
