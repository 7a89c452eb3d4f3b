#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <type_traits>
#include <vector>

#include "engine/Core/Task.h"

namespace Engine {

// A fixed set of worker threads running submitted work in order of submission. Results
// come back as Tasks that the main thread polls; nothing here touches engine objects.
class ThreadPool {
public:
    explicit ThreadPool(unsigned threads = 0);  // 0: one per core, at least 2
    ~ThreadPool();
    ThreadPool(const ThreadPool&) = delete;
    ThreadPool& operator=(const ThreadPool&) = delete;

    template <typename F>
    auto Submit(F work) -> Task<std::invoke_result_t<F>> {
        using R = std::invoke_result_t<F>;
        TaskSource<R> source;
        Enqueue([source, work = std::move(work)]() mutable {
            try {
                if constexpr (std::is_void_v<R>) {
                    work();
                    source.SetResult();
                } else {
                    source.SetResult(work());
                }
            } catch (...) {
                source.SetException(std::current_exception());
            }
        });
        return source.GetTask();
    }

    unsigned Size() const { return static_cast<unsigned>(workers.size()); }
    // Blocks until every submitted job has run; a deterministic run calls it between frames
    // so that pool work always lands in the same frame.
    void WaitIdle();

private:
    void Enqueue(std::function<void()> job);
    void WorkerLoop();

    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable idle;
    unsigned running = 0;
    std::deque<std::function<void()>> jobs;
    bool stopping = false;
    std::vector<std::thread> workers;
};

}  // namespace Engine
