#pragma once

#include "engine/Engine.h"
#include "engine/Render/Renderer.h"

// Copies another renderer's enabled state every frame, onto its own renderer or (recursive)
// onto every active renderer below its object.
class LODMirror : public Engine::Component {
    TAVRIN_COMPONENT(LODMirror, Engine::Component)
public:
    static void Reflect(Engine::TypeBuilder<LODMirror>& t);

    Engine::Handle<Engine::Renderer> mirrorRenderer;
    bool recursive = false;
    Engine::Handle<Engine::Renderer> rend;

protected:
    void Start() override;
    void Update() override;
};
