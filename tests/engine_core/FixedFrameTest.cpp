// The loop's frames of fixed time: a drawn frame runs the frames the scaled clock owes, so a
// run fast-forwarded rides exactly the frames of the run at real time.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/Engine.h"

using namespace Engine;

namespace {

// A body chasing a moving target with a drag that depends on the frame time: any frame of
// another length would put it somewhere else.
class Chaser : public Component {
    TAVRIN_COMPONENT(Chaser, Component)
public:
    static void Reflect(TypeBuilder<Chaser>&) {}
    double position = 0;
    double speed = 0;
    std::vector<float> frameTimes;

protected:
    void Update() override {
        const float dt = Time::DeltaTime();
        frameTimes.push_back(dt);
        const double target = std::sin(Time::TimeSinceStart()) * 10.0;
        speed += (target - position) * dt - speed * std::min(1.0, 3.0 * dt);
        position += speed * dt;
    }
};
TAVRIN_REGISTER_COMPONENT(Chaser);

struct FixedFrames : ::testing::Test {
    Runtime runtime;
    Handle<Chaser> chaser;
    int draws = 0;

    void SetUp() override {
        chaser = runtime.CreateObject("Chaser")->AddComponent<Chaser>();
        runtime.AddDrawHook([this] { ++draws; });
    }
};

const float Frame = 1.0f / 60.0f;

}  // namespace

TEST_F(FixedFrames, EveryTimeScaleRidesTheFramesOfRealTime) {
    // The reference: 120 drawn frames at real time.
    Runtime reference;
    Handle<Chaser> alone = reference.CreateObject("Chaser")->AddComponent<Chaser>();
    for (int i = 0; i < 120; ++i)
        reference.Advance(Frame);
    ASSERT_EQ(alone->frameTimes.size(), 120u);

    struct Case {
        float scale;
        float wall;         // one drawn frame
        int drawn;          // drawn frames for the reference's 2 s
        int framesInFirst;  // frames the first drawn frame runs
    };
    const Case cases[] = {
        {20.0f, Frame, 6, 20},         {4.0f, Frame, 30, 4},
        {2.5f, Frame, 48, 2},           // 2, 3, 2, 3 ...
        {1.0f, 1.0f / 120.0f, 240, 0},  // a fast display: every other drawn frame owes none
        {1.0f, 1.0f / 30.0f, 60, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.scale << "x, drawn every " << c.wall << " s");
        Runtime run;
        Handle<Chaser> chased = run.CreateObject("Chaser")->AddComponent<Chaser>();
        int drawn = 0;
        run.AddDrawHook([&] { ++drawn; });
        Time::SetTimeScale(c.scale);
        int frames = 0;
        for (int i = 0; i < c.drawn; ++i) {
            const int ran = run.Advance(c.wall);
            if (i == 0) {
                EXPECT_EQ(ran, c.framesInFirst);
            }
            frames += ran;
        }
        EXPECT_EQ(frames, 120);
        EXPECT_EQ(drawn, c.drawn);
        // Bit for bit the reference's frames.
        EXPECT_EQ(chased->frameTimes, alone->frameTimes);
        EXPECT_EQ(chased->position, alone->position);
        EXPECT_EQ(run.Clock().time, reference.Clock().time);
    }
}

TEST_F(FixedFrames, APauseRunsScreensWithoutMovingTheClock) {
    runtime.Advance(Frame);
    Time::SetTimeScale(0.0f);
    const double before = runtime.Clock().time;
    EXPECT_EQ(runtime.Advance(Frame), 1);
    EXPECT_EQ(runtime.Advance(Frame), 1);
    EXPECT_EQ(runtime.Clock().time, before);
    EXPECT_EQ(chaser->frameTimes.back(), 0.0f);
    EXPECT_EQ(draws, 3);
    // The unscaled clock goes on: a hold timer on it still counts.
    EXPECT_NEAR(runtime.Clock().unscaledTime, 3 * Frame, 1e-6);
}

TEST_F(FixedFrames, AStallRunsAtMostTheCapAndDropsTheRest) {
    Time::SetTimeScale(20.0f);
    const int cap = runtime.Clock().maximumFramesPerAdvance;
    EXPECT_EQ(runtime.Advance(2.0f), cap);
    EXPECT_EQ(draws, 1);
    // Nothing of the stall is owed afterwards.
    EXPECT_EQ(runtime.Advance(Frame), 20);
    EXPECT_EQ(runtime.Clock().frameCount, cap + 20);
}

TEST_F(FixedFrames, UntilStopsBeforeTheFrameOnWhichItHolds) {
    Time::SetTimeScale(20.0f);
    EXPECT_EQ(runtime.Advance(Frame, [&] { return chaser->frameTimes.size() == 7; }), 7);
    // Drawn once even so, and the frames it dropped are not owed.
    EXPECT_EQ(draws, 1);
    EXPECT_EQ(runtime.Advance(Frame, [] { return true; }), 0);
    EXPECT_EQ(runtime.Advance(Frame), 20);
    EXPECT_EQ(chaser->frameTimes.size(), 27u);
}

TEST_F(FixedFrames, FrameEndHooksRunAfterEveryFrameAndDrawingAfterTheLast) {
    std::vector<std::string> calls;
    runtime.AddFrameEndHook([&] {
        calls.push_back("end " + std::to_string(Time::FrameCount()) +
                        (chaser.Alive() ? " with the chaser" : ""));
    });
    runtime.AddDrawHook([&] { calls.push_back("draw " + std::to_string(Time::FrameCount())); });
    // Destruction comes first: the state a frame-end hook sees is the frame's last.
    runtime.Destroy(*chaser->gameObject);
    Time::SetTimeScale(3.0f);
    runtime.Advance(Frame);
    EXPECT_EQ(calls, (std::vector<std::string>{"end 1", "end 2", "end 3", "draw 3"}));
}
