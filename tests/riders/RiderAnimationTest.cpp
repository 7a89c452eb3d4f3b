// The rider animation's rules on their own: the animation cadence, the body bob, the effort
// score and the pedal mode chosen from the rider's effort.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Scripts/Presentation/RiderAnimation.h"
#include "engine/Engine.h"

namespace {

// Each rule below is also fed input that is not a number. EXPECT_NEAR fails when the result is
// NaN, so a NaN that leaks through a rule cannot pass unnoticed.
constexpr float NaN = std::numeric_limits<float>::quiet_NaN();
constexpr float Inf = std::numeric_limits<float>::infinity();

// The expected rpm is cadence times multiplier: 100 x 0.95 gives 95 in Effort. In a Sprint the
// result stops at 85, so 100 becomes 85 while 80 stays as it is. A NaN or infinite factor gives 0.
TEST(RiderAnimationRules, TheAnimationCadenceIsTheRidersTimesItsModeCappedInASprint) {
    struct Case {
        float cadence, mult;
        PedalMode mode;
        float rpm;
    } cases[] = {
        {100, 1.0f, PedalMode::Sprint, 85},     {80, 1.0f, PedalMode::Sprint, 80},
        {100, 0.95f, PedalMode::Effort, 95},    {100, 0.9f, PedalMode::Suffer, 90},
        {90, 0.9f, PedalMode::OutOfSaddle, 81}, {90, 1.0f, PedalMode::Casual, 90},
        {0, 1.0f, PedalMode::Casual, 0},        {NaN, 1.0f, PedalMode::Casual, 0},
        {Inf, 1.0f, PedalMode::Effort, 0},      {90, NaN, PedalMode::Casual, 0},
    };
    for (const Case& c : cases) {
        const float rpm = RiderAnimation::AnimationCadenceOf(c.cadence, c.mult, c.mode);
        EXPECT_NEAR(rpm, c.rpm, 1e-3f) << c.cadence << " rpm x " << c.mult;
        // The pedalling clip (one stroke a second) runs at the cadence in strokes a second.
        EXPECT_TRUE(std::isfinite(rpm / 60.0f));
    }
}

// The factor runs from 0.88 at the dip to 1. The lift of 0.12 scales with effort, so 3.5 w/kg of 7
// gives 0.88 + 0.06 = 0.94, and it is gone at 13.41 m/s. A NaN speed leaves the full lift, as at a
// standstill, and a NaN phase gives 1.
TEST(RiderAnimationRules, TheBodyBobsTwiceAStrokeLessAtSpeedAndNeverBecomesNaN) {
    struct Case {
        float phase, speedMs, wpkg, delta;
    } cases[] = {
        {0.0f, 0, 7, 0.88f},        // between strokes: the full dip
        {0.25f, 0, 7, 1.0f},        // mid stroke at 7 w/kg: none
        {0.75f, 0, 7, 1.0f},        // the second stroke of the turn
        {0.25f, 0, 3.5f, 0.94f},    // half the effort, half the lift
        {0.25f, 13.41f, 7, 0.88f},  // 30 mph and faster: no bob
        {0.25f, 0, NaN, 0.88f},     // a rider of no weight pushes nothing
        {0.25f, NaN, 7, 1.0f},     {NaN, 0, 7, 1.0f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(RiderAnimation::EffortMotionOf(c.phase, c.speedMs, c.wpkg), c.delta, 2e-3f)
            << c.phase << " " << c.speedMs << " " << c.wpkg;
    // Over a whole stroke the pace it gives is the rider's own: a rider covers the same ground
    // whether a camera shows it (bobbing) or not (1).
    for (const float wpkg : {0.0f, 2.0f, 4.5f, 7.0f}) {
        // The mean must be taken at the same speed and w/kg as the samples below, because both
        // change the size of the bob. Dividing by it makes the factors average 1.
        const float mean = RiderAnimation::EffortMotionMean(3.0f, wpkg);
        double sum = 0;
        constexpr int Steps = 1000;
        // Samples sit at the middle of 1000 equal slices of the phase from 0 to 1, which spans
        // both strokes of a turn, so the sum weighs lift and dip evenly.
        for (int i = 0; i < Steps; ++i)
            sum += RiderAnimation::EffortMotionOf((i + 0.5f) / Steps, 3.0f, wpkg) / mean;
        EXPECT_NEAR(sum / Steps, 1.0, 1e-4) << wpkg;
    }
}

// The arguments are power, FTP and tank. A full tank counts the whole FTP, 4 / 4 = 1, and an empty
// one half of it, 4 / 2 = 2. An FTP of 0 gives 0 instead of a division by zero.
TEST(RiderAnimationRules, TheEffortScoreIsPowerOverTheTanksShareOfFtpAndZeroWhenThatIsNoNumber) {
    EXPECT_FLOAT_EQ(RiderAnimation::EffortScore(4, 4, 1), 1.0f);
    EXPECT_FLOAT_EQ(RiderAnimation::EffortScore(4, 4, 0), 2.0f);
    EXPECT_FLOAT_EQ(RiderAnimation::EffortScore(4, 0, 1), 0.0f);
    EXPECT_FLOAT_EQ(RiderAnimation::EffortScore(0, 0, 1), 0.0f);
    EXPECT_FLOAT_EQ(RiderAnimation::EffortScore(NaN, 4, 1), 0.0f);
}

// Calls ChooseMode directly with made-up inputs and a made-up time. No frames are stepped, so the
// component's state changes only through the calls and the tests' own assignments.
class PedalModes : public ::testing::Test {
protected:
    Engine::Runtime runtime;
    RiderAnimation* animation = nullptr;
    void SetUp() override {
        animation = runtime.CreateObject("Rider")->AddComponent<RiderAnimation>().Get();
    }
    // A rolled-out rider of 70 kg and FTP 4 riding steadily on the flat at `wpkg`.
    static RiderAnimation::EffortInputs Steady(float wpkg) {
        RiderAnimation::EffortInputs in;
        in.netWpkg = wpkg;
        in.ftp = 4;
        in.tank = 1;
        in.weightKg = 70;
        // The ten-second average equals the present power, so a steady rider shows no surge. At 5
        // w/kg both are 350 W; the surge cases lower the average to 140 W.
        in.avgWatts10s = wpkg * 70;
        in.speedMph = 22;
        in.rolledOut = true;
        return in;
    }
};

TEST_F(PedalModes, TheExpressionFollowsTheEffort) {
    struct Case {
        const char* what;
        RiderAnimation::EffortInputs in;
        PedalMode mode;
        float mult;
    };
    // The change is applied after Steady has filled everything in, so it overrides those values.
    // Fields derived from wpkg, such as avgWatts10s, are not recomputed.
    auto with = [](float wpkg, auto change) {
        RiderAnimation::EffortInputs in = Steady(wpkg);
        change(in);
        return in;
    };
    // With a full tank, the plain effort cases follow netWpkg over FTP: 2 / 4 = 0.5 is Casual, 6 /
    // 4 = 1.5 Effort and 9 / 4 = 2.25 Suffer. The other cases show what overrides that choice, or
    // what the rider falls back to when a sprint or tuck is refused.
    const Case cases[] = {
        {"easy", Steady(2), PedalMode::Casual, 1},
        {"at threshold", Steady(6), PedalMode::Effort, 0.95f},
        {"over it", Steady(9), PedalMode::Suffer, 0.9f},
        {"an empty tank makes it harder", with(5, [](auto& in) { in.tank = 0; }), PedalMode::Suffer,
         0.9f},
        {"before the roll-out", with(9, [](auto& in) { in.rolledOut = false; }), PedalMode::Casual,
         1},
        {"sprinting",
         with(13,
              [](auto& in) {
                  in.wpkgTo = 13;
                  in.tank = 0.5f;
              }),
         PedalMode::Sprint, 1},
        {"no sprint up a wall",
         with(6,
              [](auto& in) {
                  // The target alone asks for a sprint, as in the case before. The slope refuses
                  // it, and the mode falls back to the one for 6 w/kg, which is Effort.
                  in.wpkgTo = 13;
                  in.gradAngle = 8;
                  in.avgGrad5s = 8;
              }),
         PedalMode::Effort, 0.95f},
        {"no sprint on an empty tank",
         with(2,
              [](auto& in) {
                  in.wpkgTo = 13;
                  in.tank = 0.05f;
              }),
         PedalMode::Casual, 1},
        {"tucked on a fast descent",
         with(0,
              [](auto& in) {
                  in.gradAngle = -6;
                  in.avgGrad5s = -6;
                  in.speedMph = 40;
              }),
         PedalMode::Aero, 1},
        {"never tucked on the tribars",
         with(0,
              [](auto& in) {
                  in.gradAngle = -6;
                  in.avgGrad5s = -6;
                  in.speedMph = 40;
                  // The descent is the same as in the tucked case, so this flag alone turns Aero
                  // into Casual.
                  in.onTribars = true;
              }),
         PedalMode::Casual, 1},
        {"a surge stands the rider up", with(5, [](auto& in) { in.avgWatts10s = 2 * 70; }),
         PedalMode::OutOfSaddle, 0.9f},
        {"an attack stands the rider up", with(2, [](auto& in) { in.attacking = true; }),
         PedalMode::OutOfSaddle, 0.9f},
        {"the winner salutes", with(2, [](auto& in) { in.winner = true; }), PedalMode::Victory, 1},
        {"an FTP of 0", with(3, [](auto& in) { in.ftp = 0; }), PedalMode::Casual, 1},
        {"a weight of 0", with(3, [](auto& in) { in.weightKg = 0; }), PedalMode::Casual, 1},
        {"no numbers at all",
         with(NaN,
              [](auto& in) {
                  in.gradAngle = NaN;
                  in.avgWatts10s = NaN;
              }),
         PedalMode::Casual, 1},
    };
    for (const Case& c : cases) {
        // ChooseMode depends on earlier stand-ups and on the current mode, so both are reset for
        // each case. Times of -1000 lie far enough before 100 that no wait from a previous case
        // can hold back a stand-up.
        animation->lastOos = animation->lastOosUpdate = -1000;
        animation->pedalMode = PedalMode::Casual;
        const RiderAnimation::EffortChoice choice = animation->ChooseMode(c.in, 100);
        EXPECT_EQ(choice.mode, c.mode) << c.what;
        EXPECT_FLOAT_EQ(choice.cadenceMult, c.mult) << c.what;
        EXPECT_TRUE(std::isfinite(choice.effortScore)) << c.what;
    }
}

// Timeline with a rate of 6: up at 100, still up at 105.9, down at 106.5. A surge at 107 is
// refused and one at 113 is accepted.
TEST_F(PedalModes, AStandUpLastsItsRateAndTheNextNeedsAFreshTrigger) {
    RiderAnimation::EffortInputs surge = Steady(5);
    surge.avgWatts10s = 2 * 70;
    animation->oosRate = 6;
    // The test stores the chosen mode itself, so that the next call sees the rider as already
    // standing.
    animation->pedalMode = animation->ChooseMode(surge, 100).mode;
    // Everything after this depends on the rider being up, so a failure here ends the test.
    ASSERT_EQ(animation->pedalMode, PedalMode::OutOfSaddle);
    // Back to steady riding, the rider stays up until the rate has passed...
    EXPECT_EQ(animation->ChooseMode(Steady(5), 103).mode, PedalMode::OutOfSaddle);
    EXPECT_EQ(animation->ChooseMode(Steady(5), 105.9f).mode, PedalMode::OutOfSaddle);
    animation->pedalMode = PedalMode::OutOfSaddle;
    // ...then sits; a surge straight after does not stand it up again.
    EXPECT_EQ(animation->ChooseMode(Steady(5), 106.5f).mode, PedalMode::Effort);
    animation->pedalMode = PedalMode::Effort;
    EXPECT_EQ(animation->ChooseMode(surge, 107).mode, PedalMode::Effort);
    EXPECT_EQ(animation->ChooseMode(surge, 113).mode, PedalMode::OutOfSaddle);
}

TEST_F(PedalModes, TheSaluteIsOnceAndTheDefaultClipsServeAMissingChoice) {
    RiderAnimation::EffortInputs winner = Steady(2);
    winner.winner = true;
    EXPECT_EQ(animation->ChooseMode(winner, 100).mode, PedalMode::Victory);
    // The winner flag stays set in the inputs. This mark on the component is what stops a second
    // salute, and the choice returns to Casual for 2 w/kg.
    animation->celebratedVictory = true;
    EXPECT_EQ(animation->ChooseMode(winner, 101).mode, PedalMode::Casual);
    EXPECT_STREQ(RiderAnimation::GetDefaultPedalExpression(PedalMode::None), "PexCasual1");
    EXPECT_STREQ(RiderAnimation::GetDefaultPedalExpression(PedalMode::OutOfSaddle), "PexOOS1");
    EXPECT_STREQ(RiderAnimation::GetDefaultPedalExpression(PedalMode::Victory), "PexVictory1");
    // Without a rider's lists there is no chosen clip; the mode is still remembered.
    animation->pedalMode = PedalMode::Sprint;
    EXPECT_EQ(animation->GetPedalExpression(), "");
    // GetPedalExpression records the mode even when it finds no clip, so this check has to follow
    // that call.
    EXPECT_EQ(animation->lastPedalMode, PedalMode::Sprint);
}

}  // namespace
