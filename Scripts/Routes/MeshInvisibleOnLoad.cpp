/*
 * Switches the object's renderer off at start; the tag is set even without a renderer.
 */
#include "Scripts/Routes/MeshInvisibleOnLoad.h"

#include "engine/Render/Renderer.h"

void MeshInvisibleOnLoad::Start() {
    if (auto renderer = GetComponent<Engine::Renderer>())
        renderer->SetEnabled(false);
    gameObject->tag = Tag;
}

TAVRIN_REGISTER_COMPONENT(MeshInvisibleOnLoad);
