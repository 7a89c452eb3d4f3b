#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/Engine.h"

// What a screen looks up in its layout: child paths and the component each must carry.
// Screens declare theirs next to their code and register them with one line,
//     TAVRIN_SCREEN_CONTRACT(UIFooMenu);
// where UIFooMenu has `static std::vector<ScreenPath> RequiredPaths(const UIFooMenu&)`.
// The contract test loads every layout of the content folder and checks every registered
// screen found in it.
struct ScreenPath {
    std::string path;  // below `base`, "/"-separated
    // The component the object must carry; nullptr when any object will do.
    const Engine::ComponentType* component = nullptr;
    // Where the path starts; nullptr for the screen's own object.
    const Engine::GameObject* base = nullptr;
};

template <typename T>
ScreenPath Requires(std::string path, const Engine::GameObject* base = nullptr) {
    return ScreenPath{std::move(path), &T::StaticType(), base};
}

class ScreenContracts {
public:
    using Check = std::function<std::vector<ScreenPath>(const Engine::Component&)>;
    struct Entry {
        const Engine::ComponentType* screen;
        Check requiredPaths;
    };

    static ScreenContracts& Instance();
    void Add(Entry entry) { entries.push_back(std::move(entry)); }
    const std::vector<Entry>& All() const { return entries; }
    // The paths below which a screen's object lacks what the contract asks, with the reason.
    static std::vector<std::string> Violations(const Engine::Component& screen,
                                               const std::vector<ScreenPath>& paths);

private:
    std::vector<Entry> entries;
};

template <typename Screen>
struct ScreenContractRegistrar {
    ScreenContractRegistrar() {
        ScreenContracts::Instance().Add({&Screen::StaticType(), [](const Engine::Component& c) {
                                             return Screen::RequiredPaths(
                                                 static_cast<const Screen&>(c));
                                         }});
    }
};

#define TAVRIN_SCREEN_CONTRACT(Screen) \
    static const ScreenContractRegistrar<Screen> tavrinScreenContract_##Screen {}
