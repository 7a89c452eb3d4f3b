/*
 * Draws floats from the generator lent to the calling thread, if its thread-local pointer is set,
 * and otherwise from the thread's own. The lock inside a generator matters when one is lent to
 * several threads at once.
 */
#include "Scripts/Core/ThreadSafeRandom.h"

#include "engine/Core/ThreadId.h"

float ThreadSafeRandom::Generator::Next(float min, float max) {
    std::lock_guard guard(lock);
    // 24 random bits give every float step of [0, 1) and never 1 itself.
    float u = static_cast<float>(engine() >> 8) * (1.0f / 16777216.0f);
    return min + (max - min) * u;
}

ThreadSafeRandom::Generator& ThreadSafeRandom::ForThisThread() {
    thread_local Generator randomGenerator(
        static_cast<std::uint32_t>(Engine::CurrentThreadNumericId()));
    return randomGenerator;
}

ThreadSafeRandom::Generator*& ThreadSafeRandom::InUse() {
    thread_local Generator* lent = nullptr;
    return lent;
}

float ThreadSafeRandom::Next(float min, float max) {
    Generator* lent = InUse();
    return (lent != nullptr ? *lent : ForThisThread()).Next(min, max);
}

// The pointer found here is restored by the destructor, so nested Uses must end in reverse order,
// on the thread that made them, and before their generator dies.
ThreadSafeRandom::Use::Use(Generator& generator) : previous(InUse()) {
    InUse() = &generator;
}

ThreadSafeRandom::Use::~Use() {
    InUse() = previous;
}

void ThreadSafeRandom::Generator::Seed(std::uint32_t seed) {
    std::lock_guard guard(lock);
    engine.seed(seed);
}

// Seeds the thread's own generator even while a Use lends it another, whose sequence stays
// untouched.
void ThreadSafeRandom::SeedThisThread(std::uint32_t seed) {
    ForThisThread().Seed(seed);
}
