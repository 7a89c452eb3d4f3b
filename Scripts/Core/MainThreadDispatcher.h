#pragma once

#include <atomic>
#include <deque>
#include <functional>
#include <mutex>
#include <type_traits>

#include "engine/Engine.h"

// The one way for other threads to get work done on the main thread, where every engine
// object and every record of the data store is touched. Actions queued from other threads
// run, in order, at the start of the next frame's per-frame calls.
class MainThreadDispatcher {
public:
    using Action = std::function<void()>;

    // Runs at once on the main thread; queued from any other thread.
    static void RunOnMainThread(Action action);
    // The handle completes once the action ran, or carries what it threw.
    static Engine::Task<void> RunOnMainThreadAsync(Action action);

    template <typename T>
    static Engine::Task<T> RunOnMainThreadAsync(std::function<T()> function) {
        if (!function)
            return Engine::CompletedTask<T>(T{});
        Engine::TaskSource<T> source;
        RunOnMainThread([source, function]() mutable {
            try {
                source.SetResult(function());
            } catch (...) {
                source.SetException(std::current_exception());
            }
        });
        return source.GetTask();
    }

    // Records the main thread and creates the hidden runner object; a second call does
    // nothing while the runner lives.
    static void Bootstrap();
    static bool IsMainThread();
    static bool Booted() { return _runner.Alive(); }

    // The per-frame drain: every queued action, including those queued meanwhile.
    class Runner : public Engine::Component {
        TAVRIN_COMPONENT(Runner, Engine::Component)
    public:
        void Drain();

    protected:
        void Update() override { Drain(); }
    };

private:
    static bool TryTake(Action& action);

    static inline std::mutex queueMutex;
    static inline std::deque<Action> _queue;
    static inline std::atomic<int> _mainThreadId{0};
    static inline Engine::Handle<Runner> _runner;
};
