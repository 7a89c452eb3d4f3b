#pragma once

#include <cstdint>
#include <map>
#include <mutex>

// The game time at which each rider (by his object's instance id) passed one control point.
// The main thread records passings while the session's worker reads them, so every access
// takes the table's own lock; a write holds it for one map insertion only.
class PassingTimes {
public:
    PassingTimes() = default;
    PassingTimes(const PassingTimes& other) : times(other.Copy()) {}
    PassingTimes& operator=(const PassingTimes& other) {
        if (this != &other) {
            auto copied = other.Copy();
            std::lock_guard lock(mutex);
            times = std::move(copied);
        }
        return *this;
    }

    void Set(std::uint64_t rider, float time) {
        std::lock_guard lock(mutex);
        times[rider] = time;
    }
    // 0 when the rider has not passed.
    float Get(std::uint64_t rider) const {
        std::lock_guard lock(mutex);
        const auto it = times.find(rider);
        return it != times.end() ? it->second : 0.0f;
    }
    std::map<std::uint64_t, float> Copy() const {
        std::lock_guard lock(mutex);
        return times;
    }

private:
    mutable std::mutex mutex;
    std::map<std::uint64_t, float> times;
};
