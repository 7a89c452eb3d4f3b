#pragma once

#include <chrono>
#include <exception>
#include <future>
#include <memory>
#include <type_traits>

namespace Engine {

// The result of work done elsewhere (a pool thread, or the main thread on behalf of
// another thread): polled once per frame, awaited by routines, never blocking the frame.
template <typename T>
class Task {
public:
    Task() = default;
    explicit Task(std::shared_future<T> future) : future(std::move(future)) {}

    bool Valid() const { return future.valid(); }
    bool IsDone() const {
        return future.valid() &&
               future.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    }
    bool IsFaulted() const { return Exception() != nullptr; }
    // The value, or the exception the work threw. Blocks if not done: check IsDone first.
    decltype(auto) Result() const { return future.get(); }
    std::exception_ptr Exception() const {
        if (!IsDone())
            return nullptr;
        try {
            future.get();
            return nullptr;
        } catch (...) {
            return std::current_exception();
        }
    }
    void Wait() const { future.wait(); }

private:
    std::shared_future<T> future;
};

// The producing side of a Task.
template <typename T>
class TaskSource {
public:
    TaskSource() : task(promise->get_future().share()) {}
    Task<T> GetTask() const { return task; }
    template <typename U = T>
    requires(!std::is_void_v<U>) void SetResult(U value) { promise->set_value(std::move(value)); }
    void SetResult() requires std::is_void_v<T> { promise->set_value(); }
    void SetException(std::exception_ptr error) { promise->set_exception(error); }

private:
    std::shared_ptr<std::promise<T>> promise = std::make_shared<std::promise<T>>();
    Task<T> task;
};

template <typename T>
Task<T> CompletedTask(T value) {
    TaskSource<T> source;
    source.SetResult(std::move(value));
    return source.GetTask();
}

inline Task<void> CompletedTask() {
    TaskSource<void> source;
    source.SetResult();
    return source.GetTask();
}

}  // namespace Engine
