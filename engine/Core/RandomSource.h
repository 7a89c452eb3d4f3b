#pragma once

#include <cstdint>
#include <random>

namespace Engine {

// A seeded pseudo-random source. Real draws from [min, max] may return both ends; whole
// draws from min to max never return max (unless min == max).
class RandomSource {
public:
    explicit RandomSource(std::uint64_t seed = 0x7A5121ULL) : generator(seed) {}

    void Seed(std::uint64_t seed) { generator.seed(seed); }
    // Uniform in [0, 1).
    float Value01() { return static_cast<float>(generator() >> 40) * (1.0f / 16777216.0f); }
    // Uniform in [0, 1], both ends possible.
    float Value() { return static_cast<float>(generator() % 16777217ULL) * (1.0f / 16777216.0f); }
    float Range(float min, float max) { return min + (max - min) * Value(); }
    int Range(int min, int max) {
        if (max <= min)
            return min;
        auto span = static_cast<std::uint64_t>(static_cast<std::int64_t>(max) - min);
        return static_cast<int>(min + static_cast<std::int64_t>(generator() % span));
    }
    std::uint64_t NextRaw() { return generator(); }

private:
    std::mt19937_64 generator;
};

}  // namespace Engine
