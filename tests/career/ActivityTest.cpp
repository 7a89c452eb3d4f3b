/*
 * Checks the figures an Activity derives from its samples and how it goes through JSON. Sample and
 * Ride build small rides whose results can be worked out on paper, and the tests compare them with
 * averages, maxima, climbing, normalized power and best power within a window. A parameterized
 * table covers the window edges. The last test writes a ride holding a NaN, reads it back and
 * writes it again, so output and input are checked against each other.
 */
#include <gtest/gtest.h>

#include <limits>

#include "Scripts/Content/Activity.h"

using Kelm::Activity;
using Kelm::ActivityWaypoint;

namespace {

// Elevation, heart rate and cadence default to zero, so a test names just the readings it needs.
ActivityWaypoint Sample(float ntime, float power, float elevation = 0, float heartRate = 0,
                        float cadence = 0) {
    ActivityWaypoint sample;
    sample.ntime = ntime;
    sample.power = power;
    sample.elevation = elevation;
    sample.heartRate = heartRate;
    sample.cadence = cadence;
    return sample;
}

// Four samples worked out by hand.
Activity Ride() {
    Activity ride;
    ride.duration = 3;
    ride.distance = 30;
    // The third sample has a heart rate of 0 and still counts in the divisor: (100 + 110 + 0 +
    // 150) / 4 = 90. Leaving it out would give 120.
    ride.ActivityWaypoints = {Sample(0, 100, 100, 100, 90.5f), Sample(1, 200, 104, 110, 91),
                              Sample(2, 300, 102, 0, 92), Sample(3, 50, 107, 150, 93)};
    return ride;
}

TEST(Activity, AveragesMaximaAndClimbingOfAHandComputedRide) {
    const Activity ride = Ride();
    EXPECT_EQ(ride.AvgHeartRate(), 90.0f);  // 360 / 4
    EXPECT_EQ(ride.AvgCadence(), 91.0f);    // floor(366.5 / 4)
    EXPECT_EQ(ride.AvgPower(), 162.0f);     // floor(650 / 4)
    EXPECT_EQ(ride.MaxHeartRate(), 150.0f);
    EXPECT_EQ(ride.MaxPower(), 300.0f);
    EXPECT_EQ(ride.ElevationM(), 9.0f);  // +4, -2, +5
    EXPECT_EQ(ride.AvgSpeed(), 10.0f);
    // Metres per second times 3.6: 30 / 3 = 10, and 10 * 3.6 = 36.
    EXPECT_FLOAT_EQ(ride.AvgSpeedKmph(), 36.0f);
    EXPECT_EQ(ride.NrmPower(), 0.0f);  // fewer than 30 samples
}

TEST(Activity, EmptyAndSensorlessRidesGiveZeros) {
    Activity empty;
    // With no samples and no duration, each of these figures would divide by zero or take the
    // maximum of nothing unless guarded.
    for (float figure : {empty.AvgHeartRate(), empty.AvgCadence(), empty.AvgPower(),
                         empty.MaxHeartRate(), empty.MaxPower(), empty.NrmPower(),
                         empty.ElevationM(), empty.AvgSpeed(), empty.GetPowerWithin(1)}) {
        EXPECT_EQ(figure, 0.0f);
    }
    Activity noSensor;
    noSensor.ActivityWaypoints = {Sample(0, 0, 50), Sample(1, 0, 40)};
    EXPECT_EQ(noSensor.AvgHeartRate(), 0.0f);
    EXPECT_EQ(noSensor.MaxHeartRate(), 0.0f);
    EXPECT_EQ(noSensor.ElevationM(), 0.0f);  // descents add nothing
    Activity single;
    single.ActivityWaypoints = {Sample(0, 100, 80)};
    EXPECT_EQ(single.ElevationM(), 0.0f);
}

TEST(Activity, NormalizedPowerOfASteadyRideIsItsPower) {
    Activity steady;
    // Forty samples pass the 30-sample minimum that the four-sample ride misses, and constant
    // power makes smoothing and averaging leave 200 unchanged.
    for (int i = 0; i < 40; ++i) {
        steady.ActivityWaypoints.push_back(Sample(static_cast<float>(i), 200));
    }
    EXPECT_NEAR(steady.NrmPower(), 200.0f, 1e-3f);
}

struct WindowCase {
    const char* name;
    std::vector<ActivityWaypoint> samples;
    float window;
    float best;
};

class BestWindow : public ::testing::TestWithParam<WindowCase> {};

// A sample's power covers the time since the sample before it, so the first sample's power never
// counts. In WholeRide the stretches are 200 and 300 for one second each, giving 250.
TEST_P(BestWindow, WeightsEachStretchWithThePowerEndingIt) {
    Activity ride;
    ride.ActivityWaypoints = GetParam().samples;
    EXPECT_FLOAT_EQ(ride.GetPowerWithin(GetParam().window), GetParam().best);
}

// Windows start at a sample and must fit inside the ride. In WindowEndsBetweenSamples the window
// from 0 takes 1.5 s at 200 and 0.5 s at 400, so 500 / 2 = 250; a start at 1 would have given 350.
INSTANTIATE_TEST_SUITE_P(
    Table, BestWindow,
    ::testing::Values(
        WindowCase{"OneSecond", {Sample(0, 100), Sample(1, 200), Sample(2, 300)}, 1, 300},
        WindowCase{"LongerThanTheRide", {Sample(0, 100), Sample(1, 200), Sample(2, 300)}, 3, 0},
        WindowCase{"WholeRide", {Sample(0, 100), Sample(1, 200), Sample(2, 300)}, 2, 250},
        WindowCase{"BestInTheMiddle",
                   {Sample(0, 0), Sample(1, 100), Sample(2, 200), Sample(3, 300), Sample(4, 100)},
                   2,
                   250},
        WindowCase{
            "WindowEndsBetweenSamples", {Sample(0, 0), Sample(1.5f, 200), Sample(3, 400)}, 2, 250},
        WindowCase{"NoWindow", {Sample(0, 100), Sample(1, 200)}, 0, 0},
        WindowCase{"OneSample", {Sample(5, 100)}, 1, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ActivityJson, ZeroDurationWritesZerosAndNoNonFiniteNumbers) {
    Activity ride = Ride();
    ride.duration = 0;
    // JSON has no way to write NaN, so this sample must come out as a plain number and is read
    // back as 0.
    ride.ActivityWaypoints[1].power = std::numeric_limits<float>::quiet_NaN();
    ride.ActivityWaypoints[2].position = Kelm::SimpleVector3(1, 2, 3);
    EXPECT_EQ(ride.AvgSpeed(), 0.0f);
    const Engine::JsonNode node = Engine::Json::ToJson(ride);
    const std::string text = Engine::Json::Dump(node);
    EXPECT_EQ(text.find("NaN"), std::string::npos);
    EXPECT_EQ(text.find("Infinity"), std::string::npos);
    for (const char* key : {"AvgHeartRate", "AvgCadence", "NrmPower", "AvgPower", "ElevationM",
                            "AvgSpeed", "AvgSpeedKmph", "MaxHeartRate", "MaxPower"}) {
        EXPECT_TRUE(node.contains(key)) << key;
    }
    EXPECT_EQ(node["AvgSpeed"], 0.0);
    const Engine::JsonNode& sample = node["ActivityWaypoints"][2];
    EXPECT_EQ(sample["Latitude"], 0.0);
    EXPECT_EQ(sample["Longitude"], 0.0);
    EXPECT_EQ(sample["position"]["Vector3"]["y"], 2.0);

    // The summary figures are ignored when read; the samples come back.
    Activity back;
    ASSERT_TRUE(Engine::Json::FromText(text, back, "activity").Ok());
    EXPECT_EQ(back.ActivityWaypoints.size(), 4u);
    EXPECT_EQ(back.ActivityWaypoints[1].power, 0.0f);
    EXPECT_EQ(back.ActivityWaypoints[2].position.z, 3.0f);
    EXPECT_EQ(Engine::Json::ToText(back), text);
}

}  // namespace
