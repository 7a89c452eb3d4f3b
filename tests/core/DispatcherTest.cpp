/*
 * Checks how work gets from worker threads to the main thread, and the random numbers each thread
 * draws for itself. An action given on the main thread runs at once, while one from a worker is
 * queued until the runtime's next step drains the queue. The asynchronous forms return a handle
 * that carries the value or the exception back. The tests join their workers before stepping, so
 * the queue's content is known when the drain begins.
 */
#include <gtest/gtest.h>

#include <set>
#include <thread>

#include "Scripts/Core/MainThreadDispatcher.h"
#include "Scripts/Core/ThreadSafeRandom.h"

using namespace Engine;

namespace {

struct Dispatcher : ::testing::Test {
    Runtime runtime;
    // The runtime is a member and so exists before this body runs, which Bootstrap needs for
    // creating its object.
    Dispatcher() { MainThreadDispatcher::Bootstrap(); }
    ~Dispatcher() override { runtime.Step(); }  // leaves no queued action behind

    // Runs `work` on a worker thread and waits for it to finish.
    template <typename F>
    void OnWorker(F work) {
        std::thread worker(work);
        // After the join everything the worker queued is in place, and the locals its actions
        // refer to are still alive in the test.
        worker.join();
    }
};

}  // namespace

TEST_F(Dispatcher, OnTheMainThreadTheActionRunsBeforeTheCallReturns) {
    bool ran = false;
    MainThreadDispatcher::RunOnMainThread([&] { ran = true; });
    EXPECT_TRUE(ran);
}

TEST_F(Dispatcher, FromAWorkerActionsRunInOrderDuringTheNextDrain) {
    std::vector<int> order;
    OnWorker([&] {
        // The index is captured by value, because the actions run long after the loop has ended.
        for (int i = 0; i < 3; ++i)
            MainThreadDispatcher::RunOnMainThread([&order, i] { order.push_back(i); });
    });
    EXPECT_TRUE(order.empty());
    runtime.Step();
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
}

TEST_F(Dispatcher, AThrowingActionIsLoggedOnceAndTheDrainGoesOn) {
    LogCapture log;
    std::vector<std::string> ran;
    OnWorker([&] {
        MainThreadDispatcher::RunOnMainThread([&] { ran.push_back("first"); });
        MainThreadDispatcher::RunOnMainThread([] { throw std::runtime_error("second failed"); });
        MainThreadDispatcher::RunOnMainThread([&] { ran.push_back("third"); });
    });
    runtime.Step();
    EXPECT_EQ(ran, (std::vector<std::string>{"first", "third"}));
    EXPECT_EQ(log.Count(LogLevel::Error, "second failed"), 1);
    // A second step shows that the throwing action was taken off the queue and is not run again.
    runtime.Step();
    EXPECT_EQ(log.Count(LogLevel::Error), 1);
}

TEST_F(Dispatcher, ActionsQueuedDuringTheDrainRunInTheSameDrain) {
    std::vector<std::string> ran;
    std::thread worker;
    OnWorker([&] {
        MainThreadDispatcher::RunOnMainThread([&] {
            ran.push_back("outer");
            // A worker appends while the main thread drains.
            std::thread late(
                [&] { MainThreadDispatcher::RunOnMainThread([&] { ran.push_back("late"); }); });
            // The join happens inside a running action, so the drain must not hold the queue's
            // lock while it runs one. The late thread could not append then, and both would wait
            // forever.
            late.join();
        });
    });
    runtime.Step();
    EXPECT_EQ(ran, (std::vector<std::string>{"outer", "late"}));
}

TEST_F(Dispatcher, AsyncHandlesCompleteCarryValuesAndExceptions) {
    EXPECT_TRUE(
        MainThreadDispatcher::RunOnMainThreadAsync(MainThreadDispatcher::Action{}).IsDone());
    // An empty function yields a finished handle with the default value of the type, 0 for int.
    Task<int> empty = MainThreadDispatcher::RunOnMainThreadAsync<int>(std::function<int()>{});
    ASSERT_TRUE(empty.IsDone());
    EXPECT_EQ(empty.Result(), 0);

    // On the main thread the handle is complete on return.
    Task<void> inline_ = MainThreadDispatcher::RunOnMainThreadAsync([] {});
    EXPECT_TRUE(inline_.IsDone());

    Task<void> failing;
    Task<int> valued;
    LogCapture log;
    OnWorker([&] {
        failing =
            MainThreadDispatcher::RunOnMainThreadAsync([] { throw std::runtime_error("carried"); });
        valued =
            MainThreadDispatcher::RunOnMainThreadAsync<int>(std::function<int()>([] { return 7; }));
    });
    EXPECT_FALSE(failing.IsDone());
    runtime.Step();
    ASSERT_TRUE(failing.IsDone());
    EXPECT_TRUE(failing.IsFaulted());
    // Reading the result of a faulted handle throws the stored exception again in the reader.
    EXPECT_THROW(failing.Result(), std::runtime_error);
    EXPECT_EQ(valued.Result(), 7);
    // The exception went through the handle, not the log.
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
}

TEST_F(Dispatcher, BootstrapTwiceMakesOneHiddenObject) {
    // The fixture has already called this once, so here it is the second call.
    MainThreadDispatcher::Bootstrap();
    int runners = 0;
    for (const auto& handle : runtime.FindObjectsOfType<MainThreadDispatcher::Runner>()) {
        if (handle)
            ++runners;
    }
    EXPECT_EQ(runners, 1);
    Handle<GameObject> hidden = runtime.Find("[MainThreadDispatcher]");
    ASSERT_TRUE(hidden);
    // Living in the persistent scene keeps the object when other scenes are loaded or unloaded.
    EXPECT_EQ(hidden->SceneId(), runtime.PersistentSceneId());
}

TEST(ThreadSafeRandomTest, RangesAndDegenerateRange) {
    EXPECT_EQ(ThreadSafeRandom::Next(2.5f, 2.5f), 2.5f);
    for (int i = 0; i < 2000; ++i) {
        float v = ThreadSafeRandom::Next(-0.3f, 0.3f);
        EXPECT_GE(v, -0.3f);
        // The upper bound is excluded, except in the equal range above, where the one possible
        // value is returned.
        EXPECT_LT(v, 0.3f);
    }
}

TEST(ThreadSafeRandomTest, GeneratorsOfOneThreadIdGiveOneSequence) {
    // Two generators share an id and must agree draw by draw, while the third only has to differ
    // somewhere in the 50 draws.
    ThreadSafeRandom::Generator a(1234), b(1234), c(99);
    bool differs = false;
    for (int i = 0; i < 50; ++i) {
        float x = a.Next(0, 1);
        EXPECT_EQ(x, b.Next(0, 1));
        differs = differs || x != c.Next(0, 1);
    }
    EXPECT_TRUE(differs);
}

TEST(ThreadSafeRandomTest, ThreadsDrawFromTheirOwnGenerators) {
    std::vector<float> first(100), second(100);
    std::thread t1([&] {
        for (float& v : first)
            v = ThreadSafeRandom::Next(0, 1);
    });
    std::thread t2([&] {
        for (float& v : second)
            v = ThreadSafeRandom::Next(0, 1);
    });
    t1.join();
    t2.join();
    EXPECT_NE(first, second);  // seeded by different thread ids
}
