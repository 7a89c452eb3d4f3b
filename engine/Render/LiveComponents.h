#pragma once

#include <algorithm>
#include <vector>

#include "engine/Core/GameObject.h"
#include "engine/Core/Runtime.h"

namespace Engine {

// The live components the runtime tracks under T's type, in the order of their objects'
// creation (those of one object in the order they went live), as a search of the scene would
// find them; none whose object is queued for destruction.
template <class T>
void LiveInCreationOrder(std::vector<T*>& out) {
    out.clear();
    for (Component* tracked : Runtime::Current().Tracked(T::StaticType())) {
        auto* component = static_cast<T*>(tracked);
        if (!component->gameObject->DestroyQueued())
            out.push_back(component);
    }
    std::stable_sort(out.begin(), out.end(), [](const T* a, const T* b) {
        return a->gameObject->InstanceId() < b->gameObject->InstanceId();
    });
}

}  // namespace Engine
