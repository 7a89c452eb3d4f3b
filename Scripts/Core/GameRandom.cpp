/*
 * Chooses the source anew at each call, so draws move to the runtime's once one is current.
 */
#include "Scripts/Core/GameRandom.h"

#include <random>

#include "engine/Core/Runtime.h"

Engine::RandomSource& GameRandom::Source() {
    if (Engine::Runtime::HasCurrent()) {
        return Engine::Runtime::Current().Random();
    }
    thread_local Engine::RandomSource fallback{std::random_device{}()};
    return fallback;
}
