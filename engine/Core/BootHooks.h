#pragma once

#include <functional>
#include <string>
#include <vector>

namespace Engine {

// Static hooks that run once before the first scene loads. Their relative order is not
// defined; none may depend on another.
class BootHooks {
public:
    static BootHooks& Instance();
    void Add(std::string name, std::function<void()> hook);
    // Runs every hook; an exception is logged and the others still run.
    void RunAll();
    std::size_t Count() const { return hooks.size(); }

private:
    struct Entry {
        std::string name;
        std::function<void()> hook;
    };
    std::vector<Entry> hooks;
};

struct BootHookRegistrar {
    BootHookRegistrar(std::string name, std::function<void()> hook) {
        BootHooks::Instance().Add(std::move(name), std::move(hook));
    }
};

}  // namespace Engine

// Registers a function to run before the first scene loads; put it in a .cpp.
#define TAVRIN_BOOT_HOOK(Name, Function)                             \
    static const ::Engine::BootHookRegistrar tavrinBootHook_##Name { \
#Name, Function                                              \
    }
