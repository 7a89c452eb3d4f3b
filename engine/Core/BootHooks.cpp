/*
 * Keeps one list of hooks and runs it in the order they were added.
 */
#include "engine/Core/BootHooks.h"

#include "engine/Core/Log.h"

namespace Engine {

BootHooks& BootHooks::Instance() {
    // Built on first use, so a static registrar can add its hook before main, whichever file is
    // initialised first.
    static BootHooks hooks;
    return hooks;
}

void BootHooks::Add(std::string name, std::function<void()> hook) {
    hooks.push_back({std::move(name), std::move(hook)});
}

void BootHooks::RunAll() {
    for (Entry& entry : hooks) {
        try {
            entry.hook();
        } catch (const std::exception& e) {
            Log::Error("Boot hook {} failed: {}", entry.name, e.what());
        } catch (...) {
            Log::Error("Boot hook {} failed with an unknown exception", entry.name);
        }
    }
}

}  // namespace Engine
