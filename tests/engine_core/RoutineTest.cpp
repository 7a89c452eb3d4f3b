/*
 * Exercises coroutines started on a component and driven by frames the test steps by hand. A
 * routine runs inside StartRoutine up to its first unmet wait, and later Step calls resume it once
 * that wait is met. The helper coroutines write to a log owned by the fixture, so a test can
 * compare exact text and frame numbers after a known count of steps. Other tests cover how
 * routines end: by being stopped, by deactivation or destruction, or by an exception.
 */
#include <gtest/gtest.h>

#include <atomic>

#include "Recorder.h"

using namespace Engine;

namespace {

// The order of declaration matters: journal outlives the runtime whose recorders point to it, and
// object and owner are built from the members above them.
struct Routines : ::testing::Test {
    Journal journal;
    Runtime runtime;
    Handle<GameObject> object = runtime.CreateObject("Owner");
    Handle<SecondReceiver> owner = object->AddComponent<SecondReceiver>();
    std::vector<std::string> log;
    std::int64_t Frame() const { return runtime.Clock().frameCount; }
};

Routine WaitSeconds(std::vector<std::string>& log, float seconds) {
    log.push_back("before");
    co_await WaitForSeconds{seconds};
    log.push_back("after " + std::to_string(Runtime::Current().Clock().frameCount));
}

// Logs before each wait, so three frames give three entries but take three resumes to finish: the
// last resume only leaves the loop.
Routine FrameByFrame(std::vector<std::string>& log, int frames) {
    for (int i = 0; i < frames; ++i) {
        log.push_back("frame " + std::to_string(Runtime::Current().Clock().frameCount));
        co_await NextFrame{};
    }
}

Routine Child(std::vector<std::string>& log) {
    log.push_back("child start");
    co_await NextFrame{};
    log.push_back("child end");
}

Routine Parent(std::vector<std::string>& log) {
    log.push_back("parent start");
    co_await Child(log);
    log.push_back("parent after child");
}

Routine Instant(std::vector<std::string>& log) {
    log.push_back("instant");
    co_return;
}

Routine ParentOfInstant(std::vector<std::string>& log) {
    co_await Instant(log);
    log.push_back("continued at once");
}

}  // namespace

TEST_F(Routines, RunsAtOnceToTheFirstWait) {
    owner->StartRoutine(WaitSeconds(log, 0.5f));
    EXPECT_EQ(log, (std::vector<std::string>{"before"}));
}

TEST_F(Routines, WaitForSecondsFollowsTheScaledClock) {
    owner->StartRoutine(WaitSeconds(log, 0.5f));
    runtime.RunFrames(29);
    EXPECT_EQ(log.size(), 1u);
    runtime.Step();  // frame 30: 30/60 s
    EXPECT_EQ(log.back(), "after 30");
}

TEST_F(Routines, TimeScaleSlowsScaledWaitsButNotRealtimeWaits) {
    runtime.Clock().timeScale = 0.5f;
    bool scaledDone = false, realDone = false;
    // This coroutine lambda takes its state as a parameter instead of capturing it. A coroutine
    // frame keeps the parameters but not the closure, a temporary that is gone after this
    // statement, so a capture read after the wait would dangle.
    owner->StartRoutine([](bool& done) -> Routine {
        co_await WaitForSeconds{0.5f};
        done = true;
    }(scaledDone));
    owner->StartRoutine([](bool& done) -> Routine {
        co_await WaitForSecondsRealtime{0.5f};
        done = true;
    }(realDone));
    // Thirty frames are 0.5 s of real time but only 0.25 s at half scale, so the scaled wait needs
    // sixty.
    runtime.RunFrames(30);
    EXPECT_TRUE(realDone);
    EXPECT_FALSE(scaledDone);
    runtime.RunFrames(30);
    EXPECT_TRUE(scaledDone);
}

TEST_F(Routines, NextFrameResumesOncePerFrame) {
    owner->StartRoutine(FrameByFrame(log, 3));
    runtime.RunFrames(5);
    // Frame 0 is logged inside StartRoutine, before any Step; the two spare frames show that
    // nothing more follows.
    EXPECT_EQ(log, (std::vector<std::string>{"frame 0", "frame 1", "frame 2"}));
}

TEST_F(Routines, NestedRoutineIsAwaitedAndParentResumesTheSameFrame) {
    owner->StartRoutine(Parent(log));
    EXPECT_EQ(log, (std::vector<std::string>{"parent start", "child start"}));
    runtime.Step();
    EXPECT_EQ(log, (std::vector<std::string>{"parent start", "child start", "child end",
                                             "parent after child"}));
}

TEST_F(Routines, AwaitingARoutineThatEndsAtOnceDoesNotWait) {
    owner->StartRoutine(ParentOfInstant(log));
    EXPECT_EQ(log, (std::vector<std::string>{"instant", "continued at once"}));
}

TEST_F(Routines, WaitUntilChecksOncePerFrameAndSkipsWhenAlreadyTrue) {
    int counter = 0;
    bool done = false;
    owner->StartRoutine([](int& c, bool& d) -> Routine {
        co_await WaitUntil{[&c] { return c >= 3; }};
        d = true;
    }(counter, done));
    runtime.Step();
    counter = 3;
    EXPECT_FALSE(done);
    runtime.Step();
    EXPECT_TRUE(done);
    bool immediate = false;
    owner->StartRoutine([](bool& d) -> Routine {
        co_await WaitUntil{[] { return true; }};
        d = true;
    }(immediate));
    EXPECT_TRUE(immediate);
}

TEST_F(Routines, EndOfFrameResumesAfterLateUpdate) {
    Handle<Recorder> r = object->AddComponent<Recorder>();
    r->journal = &journal;
    // This frame takes the one-time Start call, so that after the clear only per-frame calls reach
    // the journal.
    runtime.Step();
    journal.Clear();
    r->StartRoutine([](Journal& j) -> Routine {
        co_await WaitForEndOfFrame{};
        j.Add("endOfFrame");
    }(journal));
    runtime.Step();
    EXPECT_EQ(journal.entries, (std::vector<std::string>{"r.FixedUpdate", "r.Update",
                                                         "r.LateUpdate", "endOfFrame"}));
}

TEST_F(Routines, DieWithTheirComponentAndWhenTheObjectDeactivates) {
    owner->StartRoutine(FrameByFrame(log, 100));
    runtime.RunFrames(2);
    object->SetActive(false);
    // Deactivation drops the routine without a frame passing; the Destroy below needs a Step, as
    // it waits for the frame's end.
    EXPECT_EQ(runtime.Routines().Count(), 0u);
    object->SetActive(true);
    owner->StartRoutine(FrameByFrame(log, 100));
    runtime.Destroy(*object);
    runtime.Step();
    EXPECT_EQ(runtime.Routines().Count(), 0u);
}

TEST_F(Routines, StopOneOrAll) {
    RoutineHandle first = owner->StartRoutine(FrameByFrame(log, 100));
    owner->StartRoutine(FrameByFrame(log, 100));
    owner->StopRoutine(first);
    runtime.Step();
    EXPECT_TRUE(first.IsDone());
    EXPECT_EQ(runtime.Routines().Count(), 1u);
    owner->StopAllRoutines();
    EXPECT_EQ(runtime.Routines().Count(), 0u);
}

TEST_F(Routines, WaitsForAnotherStartedRoutine) {
    RoutineHandle worker = owner->StartRoutine(FrameByFrame(log, 2));
    bool done = false;
    owner->StartRoutine([](RoutineHandle other, bool& d) -> Routine {
        co_await other;
        d = true;
    }(worker, done));
    // The worker waits twice: the first Step resumes it into its second wait, the next one ends
    // it, and the waiter goes on in that same Step.
    runtime.Step();
    EXPECT_FALSE(done);
    runtime.Step();
    EXPECT_TRUE(done);
}

TEST_F(Routines, AwaitsAThreadPoolTaskWithoutBlockingTheFrame) {
    std::atomic<bool> release{false};
    Task<int> task = runtime.Pool().Submit([&release] {
        while (!release.load())
            std::this_thread::yield();
        return 42;
    });
    int result = 0;
    owner->StartRoutine([](Task<int> t, int& out) -> Routine { out = co_await t; }(task, result));
    runtime.RunFrames(3);
    // Only EXPECT fits while the pool thread spins: an early return would destroy release while
    // the thread still reads it.
    EXPECT_EQ(result, 0);
    release = true;
    // Without this the Step could run before the pool thread has finished, and the routine would
    // still be waiting.
    task.Wait();
    runtime.Step();
    EXPECT_EQ(result, 42);
}

TEST_F(Routines, AnExceptionEndsTheRoutineAndIsLogged) {
    LogCapture capture;
    // Throws only after a wait, so the exception rises inside Step and not in StartRoutine. The
    // second frame shows that it is logged once.
    RoutineHandle failing = owner->StartRoutine([]() -> Routine {
        co_await NextFrame{};
        throw std::runtime_error("routine broke");
    }());
    runtime.RunFrames(2);
    EXPECT_TRUE(failing.IsDone());
    EXPECT_EQ(capture.Count(LogLevel::Error, "routine broke"), 1);
}

namespace {
// The condition is true from the start, so the first wait passes without suspending and each round
// costs one frame, through NextFrame.
Routine WaitOnSharedState(int rounds, std::vector<std::string>& log) {
    for (int i = 0; i < rounds; ++i) {
        auto shared = std::make_shared<int>(i);
        co_await WaitUntil{[shared] { return *shared >= 0; }};
        co_await NextFrame{};
        log.push_back("round " + std::to_string(*shared));
    }
}
}  // namespace

// Temporaries of a co_await expression (here a closure holding a shared pointer) must be
// destroyed once, also in loops and when the routine ends or is stopped while suspended.
TEST_F(Routines, AwaitTemporariesAreDestroyedOnce) {
    owner->StartRoutine(WaitOnSharedState(3, log));
    runtime.RunFrames(5);
    EXPECT_EQ(log, (std::vector<std::string>{"round 0", "round 1", "round 2"}));
    owner->StartRoutine(WaitOnSharedState(100, log));
    // Two of the hundred rounds pass, which leaves the routine suspended; stopping it then
    // destroys its frame.
    runtime.RunFrames(2);
    owner->StopAllRoutines();
}

TEST_F(Routines, AWaitConditionThatDeactivatesItsOwnerEndsTheRoutineSafely) {
    Handle<GameObject> other = runtime.CreateObject("Other");
    Handle<SecondReceiver> otherOwner = other->AddComponent<SecondReceiver>();
    int checks = 0;
    bool resumed = false;
    owner->StartRoutine([](GameObject* self, int& checks, bool& resumed) -> Routine {
        // The condition is first read as the routine starts and again in the first frame, where it
        // stops its own routine. It lives in that routine's frame, so the frame must not be freed
        // before the call returns.
        co_await WaitUntil{[self, &checks] {
            // Deactivating stops every routine of the object while its wait is being read.
            if (++checks == 2)
                self->SetActive(false);
            return false;
        }};
        resumed = true;
    }(object.Get(), checks, resumed));
    otherOwner->StartRoutine(FrameByFrame(log, 3));
    runtime.RunFrames(3);
    EXPECT_EQ(checks, 2);
    EXPECT_FALSE(resumed);
    // The other object's routine went on undisturbed.
    EXPECT_EQ(log.size(), 3u);
    EXPECT_EQ(runtime.Routines().Count(), 0u);
}
