/*
 * Polls the mirrored renderer each frame and passes its enabled state on, so a change made to a
 * target elsewhere lasts only until the next Update.
 */
#include "Scripts/Routes/LODMirror.h"

#include "engine/Render/Renderer.h"

void LODMirror::Reflect(Engine::TypeBuilder<LODMirror>& t) {
    t.Field("mirrorRenderer", &LODMirror::mirrorRenderer).Field("recursive", &LODMirror::recursive);
}

void LODMirror::Start() {
    rend = GetComponent<Engine::Renderer>();
}

void LODMirror::Update() {
    const Engine::Renderer* mirrored = mirrorRenderer.Get();
    if (mirrored == nullptr)
        return;
    const bool on = mirrored->Enabled();
    if (!recursive) {
        if (Engine::Renderer* own = rend.Get(); own != nullptr && own != mirrored)
            own->SetEnabled(on);
        return;
    }
    // The mirrored renderer may itself be among the children; it is skipped because it is the
    // source of the state.
    for (auto& renderer : gameObject->GetComponentsInChildren<Engine::Renderer>(false))
        if (renderer.Get() != mirrored)
            renderer->SetEnabled(on);
}

TAVRIN_REGISTER_COMPONENT(LODMirror);
