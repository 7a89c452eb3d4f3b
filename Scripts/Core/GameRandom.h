#pragma once

#include <cstddef>
#include <vector>

#include "engine/Core/RandomSource.h"

// The game's random draws on the main thread: the running engine's seeded source (so a
// seeded run draws the same riders, names and dates), else a per-thread source seeded from
// the system. Real draws from [min, max] may return both ends; whole draws from min to max
// never return max.
class GameRandom {
public:
    static Engine::RandomSource& Source();
    static float Range(float min, float max) { return Source().Range(min, max); }
    static int Range(int min, int max) { return Source().Range(min, max); }
    static float Value() { return Source().Value(); }

    // A uniformly drawn element; null for an empty list.
    template <typename T>
    static const T* Pick(const std::vector<T>& list) {
        if (list.empty()) {
            return nullptr;
        }
        return &list[static_cast<std::size_t>(Range(0, static_cast<int>(list.size())))];
    }
};
