#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace WebService {

// At most `slots` holders at once, let in strictly in the order they came: under a queue of
// slow requests (password checks) none waits longer than the queue ahead of it, where a plain
// semaphore may pass one over again and again.
class FairGate {
public:
    explicit FairGate(int slots) : free(slots) {}
    FairGate(const FairGate&) = delete;
    FairGate& operator=(const FairGate&) = delete;

    void Enter() {
        std::unique_lock lock(mutex);
        const std::uint64_t ticket = issued++;
        changed.wait(lock, [&] { return ticket == admitted && free > 0; });
        ++admitted;
        --free;
        // The next in line may find a slot free too.
        changed.notify_all();
    }
    void Leave() {
        {
            std::lock_guard lock(mutex);
            ++free;
        }
        changed.notify_all();
    }

private:
    std::mutex mutex;
    std::condition_variable changed;
    std::uint64_t issued = 0;
    std::uint64_t admitted = 0;
    int free;
};

}  // namespace WebService
