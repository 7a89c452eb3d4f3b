#pragma once

#include "engine/Engine.h"
#include "engine/Render/RigCopier.h"
#include "engine/Render/SkinnedMeshRenderer.h"

// Keeps a garment's or a level of detail's blend-shape weights those of the body it dresses:
// copied once at the start and again whenever the body's morphs change ("UpdateMorphSync").
// Shapes are matched by name, so a mesh with fewer or reordered shapes takes the ones it has.
class CopyBlendShapes : public Engine::Component {
    TAVRIN_COMPONENT(CopyBlendShapes, Engine::Component)
public:
    static void Reflect(Engine::TypeBuilder<CopyBlendShapes>& t);

    Engine::Handle<Engine::SkinnedMeshRenderer> sourceRenderer;
    Engine::Handle<Engine::SkinnedMeshRenderer> targetRenderer;

    void Copy();

protected:
    void Start() override;

private:
    Engine::RigCopier copier;
    bool reportedMissing = false;
};
