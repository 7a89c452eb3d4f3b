#pragma once

#include <cstdint>

#include "engine/Core/GameObject.h"
#include "engine/Core/Handle.h"
#include "engine/Core/Runtime.h"

namespace Engine {

// The component Runtime::FindObjectOfType<T> finds, kept between questions: the search over
// every object runs again only when the runtime's object tree has changed (objects and
// components coming and going, new parents, active flags), when it is asked of another
// runtime, or when the kept component is gone or its object is queued for destruction. A
// component asked for every frame costs a check, not a walk of the scene.
template <typename T>
class KeptFind {
public:
    explicit KeptFind(bool includeInactive = false) : includeInactive(includeInactive) {}

    T* Get(const Runtime& runtime) {
        const bool sameTree = from == &runtime && at == runtime.TreeChanges();
        if (sameTree && !hadOne)
            return nullptr;
        if (sameTree) {
            T* kept = found.Get();
            if (kept != nullptr && !kept->gameObject->DestroyQueued() &&
                (includeInactive || kept->gameObject->ActiveInHierarchy()))
                return kept;
        }
        found = runtime.FindObjectOfType<T>(includeInactive);
        hadOne = static_cast<bool>(found);
        from = &runtime;
        at = runtime.TreeChanges();
        return found.Get();
    }

private:
    bool includeInactive;
    const Runtime* from = nullptr;
    std::uint64_t at = 0;
    bool hadOne = false;
    Handle<T> found;
};

}  // namespace Engine
