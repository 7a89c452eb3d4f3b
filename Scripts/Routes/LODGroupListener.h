#pragma once

#include "engine/Engine.h"
#include "engine/Render/Renderer.h"

// Tells listenerGob "LODGroupVisible" each time its renderer comes into view of a camera.
class LODGroupListener : public Engine::Component {
    TAVRIN_COMPONENT(LODGroupListener, Engine::Component)
public:
    static void Reflect(Engine::TypeBuilder<LODGroupListener>& t);

    Engine::Handle<Engine::GameObject> listenerGob;

protected:
    void LateUpdate() override;

private:
    bool wasVisible = false;
};
