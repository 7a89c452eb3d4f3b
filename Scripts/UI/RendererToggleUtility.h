#pragma once

#include "engine/Engine.h"

// Switches every renderer of an object tree on or off, except those tagged
// "MeshInvisibleOnStart".
class RendererToggleUtility {
public:
    static constexpr const char* KeepHiddenTag = "MeshInvisibleOnStart";
    static void ToggleAllRenderers(Engine::GameObject* obj, bool enable);
};
