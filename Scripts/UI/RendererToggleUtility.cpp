/*
 * Sets the enabled flag of the renderers found under an object. The tag is read from each
 * renderer's own object, so a tagged parent does not shield its children.
 */
#include "Scripts/UI/RendererToggleUtility.h"

#include "engine/Render/Renderer.h"

void RendererToggleUtility::ToggleAllRenderers(Engine::GameObject* obj, bool enable) {
    if (obj == nullptr)
        return;
    for (auto& renderer : obj->GetComponentsInChildren<Engine::Renderer>(true)) {
        if (renderer->gameObject->tag != KeepHiddenTag)
            renderer->SetEnabled(enable);
    }
}
