#pragma once

#include "engine/Engine.h"

class ModelRenderTexture;
class Player;

// On a studio template's root: dragging on the preview orbits the studio camera.
class UIRiderStudio : public Engine::Component {
    TAVRIN_COMPONENT(UIRiderStudio, Engine::Component)
public:
    static void Reflect(Engine::TypeBuilder<UIRiderStudio>& t);
    static constexpr const char* AlwaysAllowDragTag = "AlwaysAllowStudioDrag";

    ModelRenderTexture* mrt = nullptr;
    bool isDragging = false;
    bool isDown = false;

    void OnRenderMRT(ModelRenderTexture* preview) { mrt = preview; }
    // The rider shown by the preview, or nullptr.
    Player* PlayerReference() const;

protected:
    void Update() override;
};
