#pragma once

#include "engine/Core/GameObject.h"
#include "engine/Core/Handle.h"
#include "engine/Core/Runtime.h"

namespace Engine {

// The scene-singleton rule: the first instance to wake claims the slot; a later copy
// destroys its own object. The slot reads empty once the holder is destroyed.
template <typename T>
bool ClaimSingleton(Handle<T>& slot, T& self) {
    T* holder = slot.Get();
    if (holder != nullptr && holder != &self) {
        self.gameObject->Owner().Destroy(*self.gameObject);
        return false;
    }
    slot = self.template SelfAs<T>();
    return true;
}

}  // namespace Engine
