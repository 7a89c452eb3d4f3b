#pragma once

#include <vector>

#include "engine/Engine.h"

class UtilityExtensions {
public:
    // The components of type T on the active descendants of the script's object, the
    // object itself excluded: for each direct child in order, that child's subtree.
    template <typename T>
    static std::vector<Engine::Handle<T>> GetComponentsOnlyInChildren(
        const Engine::Component& script) {
        std::vector<Engine::Handle<T>> found;
        for (const Engine::Transform* child : script.transform->Children()) {
            for (auto& c : child->gameObject->GetComponentsInChildren<T>(false))
                found.push_back(c);
        }
        return found;
    }
};
