/*
 * Runs queued jobs on a fixed set of threads that share one queue, one mutex and two conditions:
 * wake for workers, idle for WaitIdle. The destructor lets the workers empty the queue before it
 * joins them.
 */
#include "engine/Core/ThreadPool.h"

#include <algorithm>

namespace Engine {

ThreadPool::ThreadPool(unsigned threads) {
    if (threads == 0)
        threads = std::max(2u, std::thread::hardware_concurrency());
    workers.reserve(threads);
    for (unsigned i = 0; i < threads; ++i) {
        workers.emplace_back([this] { WorkerLoop(); });
    }
}

ThreadPool::~ThreadPool() {
    {
        // Set under the lock so that a worker about to sleep cannot miss it.
        std::lock_guard lock(mutex);
        stopping = true;
    }
    wake.notify_all();
    for (std::thread& worker : workers)
        worker.join();
}

void ThreadPool::Enqueue(std::function<void()> job) {
    {
        std::lock_guard lock(mutex);
        jobs.push_back(std::move(job));
    }
    wake.notify_one();
}

void ThreadPool::WorkerLoop() {
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock lock(mutex);
            wake.wait(lock, [this] { return stopping || !jobs.empty(); });
            if (jobs.empty())
                return;  // stopping, and every queued job has run
            job = std::move(jobs.front());
            jobs.pop_front();
            // Counted under the same lock as the pop, so WaitIdle never sees an empty queue while
            // a job is in hand.
            ++running;
        }
        job();
        {
            std::lock_guard lock(mutex);
            --running;
        }
        idle.notify_all();
    }
}

// Must not be called from a pool job: that job counts as running, so the wait would not end.
void ThreadPool::WaitIdle() {
    std::unique_lock lock(mutex);
    idle.wait(lock, [this] { return jobs.empty() && running == 0; });
}

}  // namespace Engine
