#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <utility>

namespace Engine {

// An immutable value one thread replaces while others read it, shared by pointer. Reads and
// writes take a short lock, so every reader sees a whole value and the happens-before edge is
// plain to tools (libstdc++'s std::atomic<std::shared_ptr> releases its internal lock without
// ordering after a read, which ThreadSanitizer rightly reports). The replaced value is let go
// outside the lock.
template <class T>
class SharedSnapshot {
public:
    SharedSnapshot() = default;
    explicit SharedSnapshot(std::shared_ptr<T> initial) : value(std::move(initial)) {}
    SharedSnapshot(const SharedSnapshot&) = delete;
    SharedSnapshot& operator=(const SharedSnapshot&) = delete;

    std::shared_ptr<T> load(std::memory_order = std::memory_order_seq_cst) const {
        std::lock_guard lock(mutex);
        return value;
    }
    void store(std::shared_ptr<T> next, std::memory_order = std::memory_order_seq_cst) {
        std::shared_ptr<T> previous = exchange(std::move(next));
    }
    std::shared_ptr<T> exchange(std::shared_ptr<T> next) {
        std::lock_guard lock(mutex);
        return std::exchange(value, std::move(next));
    }
    SharedSnapshot& operator=(std::shared_ptr<T> next) {
        store(std::move(next));
        return *this;
    }
    operator std::shared_ptr<T>() const { return load(); }

private:
    mutable std::mutex mutex;
    std::shared_ptr<T> value;
};

}  // namespace Engine
