/*
 * Carries blend-shape weights from one skinned mesh renderer to another, with Copy serving both
 * the start and each later message.
 */
#include "Scripts/Presentation/CopyBlendShapes.h"

TAVRIN_REGISTER_COMPONENT(CopyBlendShapes);

void CopyBlendShapes::Reflect(Engine::TypeBuilder<CopyBlendShapes>& t) {
    t.Field("sourceRenderer", &CopyBlendShapes::sourceRenderer)
        .Message("UpdateMorphSync", &CopyBlendShapes::Copy);
}

void CopyBlendShapes::Start() {
    Copy();
}

void CopyBlendShapes::Copy() {
    // An unassigned target falls back to the renderer on this object, and the handle keeps it for
    // later calls.
    if (!targetRenderer)
        targetRenderer = GetComponent<Engine::SkinnedMeshRenderer>();
    const Engine::SkinnedMeshRenderer* source = sourceRenderer.Get();
    Engine::SkinnedMeshRenderer* target = targetRenderer.Get();
    if (source == nullptr || target == nullptr) {
        // Copy can run many times, so the error is logged once per component.
        if (!reportedMissing) {
            reportedMissing = true;
            Engine::Log::Error("{}: the source or target skinned mesh renderer is not assigned",
                               gameObject->name);
        }
        return;
    }
    copier.CopyBlendShapeWeights(*source, *target);
}
