#pragma once

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <utility>
#include <variant>

#include "engine/Core/Task.h"

namespace Engine {

class Component;

// Shared between a running routine, its handle and whoever waits for it.
struct RoutineState {
    bool done = false;
    bool stopRequested = false;
};

// What a suspended routine waits for. Checked by the scheduler once per frame, after the
// per-frame calls; EndOfFrame is resumed after the late calls.
namespace Wait {
struct None {};
struct NextFrame {
    std::int64_t frame;
};
struct Seconds {
    double resumeAt;
    std::int64_t frame;
};
struct SecondsRealtime {
    double resumeAt;
    std::int64_t frame;
};
struct EndOfFrame {};
struct Until {
    std::function<bool()> condition;
};
struct Routine {
    std::shared_ptr<RoutineState> other;
};
struct Poll {
    std::function<bool()> ready;
};
using Any =
    std::variant<None, NextFrame, Seconds, SecondsRealtime, EndOfFrame, Until, Routine, Poll>;
}  // namespace Wait

// A C++20 coroutine run by the engine on the main thread, owned by a component.
//   co_await NextFrame{};               resume in the next frame
//   co_await WaitForSeconds{1.5f};      scaled clock
//   co_await WaitForSecondsRealtime{1}; unscaled clock
//   co_await WaitForEndOfFrame{};       after this frame's late calls
//   co_await WaitUntil{[&]{...}};       no wait if already true
//   co_await OtherRoutine();            runs it nested and waits for it
//   co_await handle;                    waits for a routine started elsewhere
//   auto v = co_await task;             waits for a Task (thread pool or main-thread work)
class Routine {
public:
    struct promise_type {
        Wait::Any wait = Wait::None{};
        std::exception_ptr error;
        std::shared_ptr<RoutineState> state = std::make_shared<RoutineState>();

        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept {
            state->done = true;
            return {};
        }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle handle) : handle(handle) {}
    Routine(Routine&& other) noexcept : handle(std::exchange(other.handle, {})) {}
    Routine& operator=(Routine&& other) noexcept {
        if (this != &other) {
            Reset();
            handle = std::exchange(other.handle, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { Reset(); }

    bool Valid() const { return static_cast<bool>(handle); }
    bool Done() const { return !handle || handle.done(); }
    promise_type& Promise() const { return handle.promise(); }
    Handle Raw() const { return handle; }
    void Resume() { handle.resume(); }

private:
    void Reset() {
        if (handle) {
            handle.destroy();
            handle = {};
        }
    }
    Handle handle;
};

// Awaiting a routine inside another starts it under the same owner and waits for it.
struct NestedRoutineAwaiter {
    Routine routine;
    std::shared_ptr<RoutineState> state;
    bool await_ready();
    void await_suspend(std::coroutine_handle<Routine::promise_type> waiting);
    void await_resume() const {}
};

inline NestedRoutineAwaiter operator co_await(Routine&& routine) {
    return NestedRoutineAwaiter{std::move(routine), nullptr};
}

// Lets code stop a started routine or wait for it.
class RoutineHandle {
public:
    RoutineHandle() = default;
    explicit RoutineHandle(std::shared_ptr<RoutineState> state) : state(std::move(state)) {}
    bool Valid() const { return static_cast<bool>(state); }
    bool IsDone() const { return !state || state->done; }
    const std::shared_ptr<RoutineState>& State() const { return state; }

    bool await_ready() const { return IsDone(); }
    void await_suspend(std::coroutine_handle<Routine::promise_type> waiting) const {
        waiting.promise().wait = Wait::Routine{state};
    }
    void await_resume() const {}

private:
    std::shared_ptr<RoutineState> state;
};

struct NextFrame {
    bool await_ready() const { return false; }
    void await_suspend(std::coroutine_handle<Routine::promise_type> waiting) const;
    void await_resume() const {}
};

struct WaitForSeconds {
    float seconds;
    bool await_ready() const { return false; }
    void await_suspend(std::coroutine_handle<Routine::promise_type> waiting) const;
    void await_resume() const {}
};

struct WaitForSecondsRealtime {
    float seconds;
    bool await_ready() const { return false; }
    void await_suspend(std::coroutine_handle<Routine::promise_type> waiting) const;
    void await_resume() const {}
};

struct WaitForEndOfFrame {
    bool await_ready() const { return false; }
    void await_suspend(std::coroutine_handle<Routine::promise_type> waiting) const {
        waiting.promise().wait = Wait::EndOfFrame{};
    }
    void await_resume() const {}
};

struct WaitUntil {
    std::function<bool()> condition;
    bool await_ready() const { return condition(); }
    void await_suspend(std::coroutine_handle<Routine::promise_type> waiting) const {
        waiting.promise().wait = Wait::Until{condition};
    }
    void await_resume() const {}
};

struct WaitWhile {
    std::function<bool()> condition;
    bool await_ready() const { return !condition(); }
    void await_suspend(std::coroutine_handle<Routine::promise_type> waiting) const {
        auto c = condition;
        waiting.promise().wait = Wait::Until{[c] { return !c(); }};
    }
    void await_resume() const {}
};

template <typename T>
struct TaskAwaiter {
    Task<T> task;
    bool await_ready() const { return task.IsDone(); }
    void await_suspend(std::coroutine_handle<Routine::promise_type> waiting) const {
        Task<T> polled = task;
        waiting.promise().wait = Wait::Poll{[polled] { return polled.IsDone(); }};
    }
    decltype(auto) await_resume() const { return task.Result(); }
};

template <typename T>
TaskAwaiter<T> operator co_await(Task<T> task) {
    return TaskAwaiter<T>{std::move(task)};
}

}  // namespace Engine
