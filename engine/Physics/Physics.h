#pragma once

#include "engine/Core/Runtime.h"
#include "engine/Physics/PhysicsWorld.h"

namespace Engine {

// The collision queries of the current runtime's world. Main thread only.
class Physics {
public:
    static constexpr int AllLayers = PhysicsWorld::AllLayers;
    static PhysicsWorld& World() { return Runtime::Current().Physics(); }
    // A mask of the given layers.
    template <typename... Layers>
    static constexpr int LayerMask(Layers... layers) {
        return static_cast<int>(((1u << static_cast<unsigned>(layers)) | ... | 0u));
    }
};

}  // namespace Engine
