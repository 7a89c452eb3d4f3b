/*
 * Compares its renderer's visibility with that of the previous LateUpdate and sends a message on
 * the change from unseen to seen.
 */
#include "Scripts/Routes/LODGroupListener.h"

#include "engine/Render/Renderer.h"

void LODGroupListener::Reflect(Engine::TypeBuilder<LODGroupListener>& t) {
    t.Field("listenerGob", &LODGroupListener::listenerGob);
}

void LODGroupListener::LateUpdate() {
    auto renderer = GetComponent<Engine::Renderer>();
    const bool visible = renderer && renderer->IsVisible();
    // Since wasVisible starts false, a renderer in view at the first LateUpdate also sends.
    if (visible && !wasVisible) {
        if (Engine::GameObject* listener = listenerGob.Get())
            listener->SendMessage("LODGroupVisible", {},
                                  Engine::SendMessageOptions::RequireReceiver);
    }
    wasVisible = visible;
}

TAVRIN_REGISTER_COMPONENT(LODGroupListener);
