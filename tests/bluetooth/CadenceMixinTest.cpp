/*
 * Checks cadence worked out from a sliding window of time and revolution samples, with a wall
 * clock the tests set by hand.
 */
#include <gtest/gtest.h>

#include "Scripts/Metrics/CadenceMixin.h"

using Kelm::CadenceMixin;

namespace {

struct Window : ::testing::Test {
    Window() {
        mixin.wallClock = [this] { return wall; };
    }
    CadenceMixin mixin;
    double wall = 1000.0;
};

}  // namespace

TEST_F(Window, CadenceOverTheWindow) {
    EXPECT_EQ(mixin.ComputeCadence(), 0.0);
    mixin.AddCadenceData(0.0, 0.0);
    EXPECT_EQ(mixin.ComputeCadence(), 0.0);
    // 3 revolutions in 2 s are 90 rpm; a single sample gives 0.
    mixin.AddCadenceData(2.0, 3.0);
    EXPECT_DOUBLE_EQ(mixin.ComputeCadence(), 90.0);
}

TEST_F(Window, ARepeatedSampleOnlyRefreshesItsTimeStamp) {
    mixin.AddCadenceData(1.0, 5.0);
    wall += 3.0;
    mixin.AddCadenceData(1.0, 5.0);
    ASSERT_EQ(mixin.cadenceData.size(), 1u);
    EXPECT_EQ(mixin.cadenceData[0].TimeStamp, 1003.0);
}

TEST_F(Window, CountersThatWrapGainTheirOverflow) {
    mixin.AddCadenceData(63.0, 65534.0);
    mixin.AddCadenceData(1.0, 2.0);  // 2 s and 3 revolutions later
    // Time and revolutions both fall here, yet they count as one overflow.
    EXPECT_EQ(mixin.overflowCounter, 1);
    EXPECT_DOUBLE_EQ(mixin.ComputeCadence(), 90.0);
}

TEST_F(Window, OldSamplesLeaveTheWindowButTwoStay) {
    for (int second = 0; second <= 14; ++second)
        mixin.AddCadenceData(second, second * 1.5);
    // The newest time is 14, so a sample exactly 10 s old still stays.
    EXPECT_EQ(mixin.cadenceData.front().Time, 4.0);
    EXPECT_DOUBLE_EQ(mixin.ComputeCadence(), 90.0);
    // Samples seen long ago by the wall clock go as well, down to two.
    wall += 20.0;
    mixin.AddCadenceData(15.0, 22.5);
    // The older stamps are 20 s behind, but two samples remain to measure between.
    EXPECT_EQ(mixin.cadenceData.size(), 2u);
    mixin.ClearCadenceData();
    EXPECT_EQ(mixin.ComputeCadence(), 0.0);
}
