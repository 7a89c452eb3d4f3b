#pragma once

#include <cstdint>
#include <mutex>
#include <random>

// Random numbers for code on any thread: one generator per thread, made on the thread's
// first draw and seeded with the thread's numeric id, unless a Use lends the thread another.
class ThreadSafeRandom {
public:
    // min + (max - min) x u with u uniform in [0, 1).
    static float Next(float min, float max);
    // Restarts the calling thread's generator from the seed, so that a seeded run draws the
    // same numbers on that thread every time.
    static void SeedThisThread(std::uint32_t seed);

    // One thread's generator; public so that two made for one id can be compared.
    class Generator {
    public:
        explicit Generator(std::uint32_t seed) : engine(seed) {}
        float Next(float min, float max);
        void Seed(std::uint32_t seed);

    private:
        std::mutex lock;
        std::mt19937 engine;
    };

    // While it lives, the calling thread draws from `generator` instead of its own: a step
    // that may run on either of two threads draws the same numbers on both.
    class Use {
    public:
        explicit Use(Generator& generator);
        ~Use();
        Use(const Use&) = delete;
        Use& operator=(const Use&) = delete;

    private:
        Generator* previous;
    };

private:
    static Generator& ForThisThread();
    static Generator*& InUse();
};
