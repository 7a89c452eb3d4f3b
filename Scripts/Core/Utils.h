#pragma once

#include <random>
#include <utility>
#include <vector>

namespace Kelm {

// Shuffling with one generator shared by all shuffles (main thread only).
class Utils {
public:
    static inline std::mt19937 rng{std::random_device{}()};

    // Fisher-Yates from the end; returns the same list.
    template <typename T>
    static std::vector<T>& Shuffle(std::vector<T>& list) {
        std::size_t n = list.size();
        while (n > 1) {
            std::uniform_int_distribution<std::size_t> pick(0, n - 1);
            std::size_t k = pick(rng);
            --n;
            std::swap(list[k], list[n]);
        }
        return list;
    }
};

}  // namespace Kelm
