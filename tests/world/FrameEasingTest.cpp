// A drawn frame that stands for several frames eases as far as those frames would have.
#include <gtest/gtest.h>

#include <algorithm>

#include "Scripts/Presentation/FrameEasing.h"

namespace {
constexpr float Frame = 1.0f / 60.0f;
}

TEST(FrameEasing, AFrameDrawnAloneEasesByExactlyItsOwnShare) {
    for (const float rate : {0.0f, 0.25f, 5.0f, 60.0f, 500.0f}) {
        SCOPED_TRACE(rate);
        EXPECT_EQ(FrameEasing::Share(rate, Frame, Frame), std::clamp(rate * Frame, 0.0f, 1.0f));
    }
}

TEST(FrameEasing, ADrawnFrameCoversTheWayItsFramesWouldHaveEasedOneByOne) {
    struct Case {
        float rate;
        int frames;
    };
    for (const Case c : {Case{0.5f, 20}, Case{5.0f, 7}, Case{10.0f, 40}, Case{60.0f, 20}}) {
        SCOPED_TRACE(testing::Message() << c.rate << " over " << c.frames);
        double left = 1.0;  // of the way to a goal that stands still
        for (int i = 0; i < c.frames; ++i)
            left -= left * std::clamp(c.rate * Frame, 0.0f, 1.0f);
        EXPECT_NEAR(FrameEasing::Share(c.rate, Frame, c.frames * Frame), 1.0 - left, 1e-5);
    }
}

TEST(FrameEasing, FramesOfNoTimeEaseByTheElapsedTimeAloneAndNoTimeEasesNothing) {
    EXPECT_FLOAT_EQ(FrameEasing::Share(2.0f, 0.0f, 0.25f), 0.5f);
    EXPECT_EQ(FrameEasing::Share(2.0f, 0.0f, 0.0f), 0.0f);
    EXPECT_EQ(FrameEasing::Share(2.0f, Frame, 0.0f), 0.0f);
    EXPECT_EQ(FrameEasing::Share(2.0f, 0.0f, 10.0f), 1.0f);
}
