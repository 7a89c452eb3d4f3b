#pragma once

#include "engine/Engine.h"
#include "engine/Render/Renderer.h"

// Scrolls the main texture of its renderer's own material: the offset grows by the speeds
// times the frame time every frame, wrapping at 1 so it never loses precision.
class ScrollUV : public Engine::Component {
    TAVRIN_COMPONENT(ScrollUV, Engine::Component)
public:
    static void Reflect(Engine::TypeBuilder<ScrollUV>& t);

    // The material properties that hold the main texture's offset.
    static constexpr const char* OffsetX = "_MainTexOffsetX";
    static constexpr const char* OffsetY = "_MainTexOffsetY";

    float scrollSpeed_X = 0.5f;
    float scrollSpeed_Y = 0.5f;
    Engine::Handle<Engine::Renderer> rend;

protected:
    void Start() override;
    void Update() override;
};
