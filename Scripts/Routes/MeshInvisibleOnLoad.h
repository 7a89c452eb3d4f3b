#pragma once

#include "engine/Engine.h"

// Hides its object's renderer when it starts and tags the object so the renderer toggling
// utility leaves it hidden.
class MeshInvisibleOnLoad : public Engine::Component {
    TAVRIN_COMPONENT(MeshInvisibleOnLoad, Engine::Component)
public:
    static void Reflect(Engine::TypeBuilder<MeshInvisibleOnLoad>&) {}
    static constexpr const char* Tag = "MeshInvisibleOnStart";

protected:
    void Start() override;
};
