// The loop tells each frame whether it will be drawn and how much scaled time its drawn frame
// stands for, so what only shows can be worked out once a drawn frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "engine/Engine.h"

using namespace Engine;

namespace {

const float Frame = 1.0f / 60.0f;

struct Seen {
    bool drawn;
    float span;  // DrawnDeltaTime
    bool operator==(const Seen&) const = default;
};

// What every phase of a frame is told: the physics steps and LateUpdate must be told what
// Update was.
class DrawnWatcher : public Component {
    TAVRIN_COMPONENT(DrawnWatcher, Component)
public:
    static void Reflect(TypeBuilder<DrawnWatcher>&) {}
    std::vector<Seen> updates;  // one a frame, from the first
    std::vector<std::pair<std::int64_t, Seen>> otherPhases;

    int Disagreements() const {
        int found = 0;
        for (const auto& [frame, seen] : otherPhases) {
            const auto at = static_cast<std::size_t>(frame - 1);
            if (at >= updates.size() || !(updates[at] == seen))
                ++found;
        }
        return found;
    }

protected:
    void FixedUpdate() override { Note(); }
    void Update() override { updates.push_back(Now()); }
    void LateUpdate() override { Note(); }

private:
    static Seen Now() { return {Time::IsDrawnFrame(), Time::DrawnDeltaTime()}; }
    void Note() { otherPhases.emplace_back(Time::FrameCount(), Now()); }
};
TAVRIN_REGISTER_COMPONENT(DrawnWatcher);

struct DrawnFrames : ::testing::Test {
    Runtime runtime;
    Handle<DrawnWatcher> watcher;
    // The flag as the draw hooks find it: the frame just run.
    std::vector<bool> drawnAtDraw;

    void SetUp() override {
        runtime.Clock().fixedDeltaTime = Frame / 2;  // two physics steps a frame
        watcher = runtime.CreateObject("Watcher")->AddComponent<DrawnWatcher>();
        runtime.AddDrawHook([this] { drawnAtDraw.push_back(Time::IsDrawnFrame()); });
    }
};

}  // namespace

TEST_F(DrawnFrames, EachFrameKnowsWhetherItIsDrawnAndTheTimeItsDrawnFrameCovers) {
    struct Case {
        const char* name;
        float scale;
        std::function<void(Runtime&)> run;
        std::vector<Seen> expected;
    };
    // Of 20 frames only the last is drawn; each knows the time since the last drawn one.
    std::vector<Seen> fastForward;
    for (int i = 1; i < 20; ++i)
        fastForward.push_back({false, static_cast<float>(i * static_cast<double>(Frame))});
    fastForward.push_back({true, static_cast<float>(20 * static_cast<double>(Frame))});
    const Case cases[] = {
        {"a step", 1.0f, [](Runtime& r) { r.Step(); }, {{true, Frame}}},
        {"a step of its own length", 1.0f, [](Runtime& r) { r.Step(0.04f); }, {{true, 0.04f}}},
        // Every frame drawn: each covers exactly its own time, as every frame did before.
        {"real time",
         1.0f,
         [](Runtime& r) {
             r.Advance(Frame);
             r.Advance(Frame);
         },
         {{true, Frame}, {true, Frame}}},
        {"fast-forwarded", 20.0f, [](Runtime& r) { r.Advance(Frame); }, fastForward},
        // Paused, the screens still run a drawn frame that covers no time.
        {"paused", 0.0f, [](Runtime& r) { r.Advance(Frame); }, {{true, 0.0f}}},
        {"a step while fast-forwarded", 20.0f, [](Runtime& r) { r.Step(); }, {{true, Frame * 20}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Runtime run;
        Handle<DrawnWatcher> seen = run.CreateObject("Watcher")->AddComponent<DrawnWatcher>();
        Time::SetTimeScale(c.scale);
        c.run(run);
        EXPECT_EQ(seen->updates, c.expected);
        EXPECT_EQ(seen->Disagreements(), 0);
    }
}

TEST_F(DrawnFrames, TheFlagHoldsInThePhysicsStepsAndTheDrawHooksSeeADrawnFrame) {
    Time::SetTimeScale(4.0f);
    runtime.Advance(Frame);
    runtime.Advance(Frame);
    EXPECT_EQ(watcher->updates.size(), 8u);
    EXPECT_EQ(watcher->Disagreements(), 0);
    EXPECT_GT(watcher->otherPhases.size(), 8u);
    EXPECT_EQ(drawnAtDraw, (std::vector<bool>{true, true}));
}

TEST_F(DrawnFrames, AnAdvanceStoppedEarlyLeavesItsFramesToTheNextDrawnFrame) {
    Time::SetTimeScale(20.0f);
    // Stopped before its 8th frame: none of its 7 frames was the drawn one.
    EXPECT_EQ(runtime.Advance(Frame, [&] { return watcher->updates.size() == 7; }), 7);
    for (const Seen& s : watcher->updates)
        EXPECT_FALSE(s.drawn);
    // Its state is drawn even so, as the last drawn frame worked it out.
    EXPECT_EQ(drawnAtDraw, (std::vector<bool>{false}));
    // The next drawn frame covers those 7 frames and its own 20.
    runtime.Advance(Frame);
    ASSERT_EQ(watcher->updates.size(), 27u);
    EXPECT_TRUE(watcher->updates.back().drawn);
    EXPECT_NEAR(watcher->updates.back().span, 27 * Frame, 1e-6f);
    // And the one after that only its own.
    runtime.Advance(Frame);
    EXPECT_NEAR(watcher->updates.back().span, 20 * Frame, 1e-6f);
}

TEST_F(DrawnFrames, AStallCoversOnlyTheFramesItRan) {
    Time::SetTimeScale(20.0f);
    const int cap = runtime.Clock().maximumFramesPerAdvance;
    EXPECT_EQ(runtime.Advance(2.0f), cap);
    EXPECT_NEAR(watcher->updates.back().span, cap * Frame, 1e-5f);
    EXPECT_EQ(std::count_if(watcher->updates.begin(), watcher->updates.end(),
                            [](const Seen& s) { return s.drawn; }),
              1);
}
