#pragma once

#include "engine/Engine.h"
#include "engine/UI/UI.h"

class UIDraggableRect;

// The shroud behind the in-race commands drawer: it fades in as the drawer is pulled down
// and takes taps only while it shows.
class UIIngameSlidingMenuShroud : public Engine::Component {
    TAVRIN_COMPONENT(UIIngameSlidingMenuShroud, Engine::Component)
public:
    static constexpr float ShowFrom = 0.01f;  // pulled down less than this, it stays hidden

    Engine::Handle<UIDraggableRect> topSlider;
    Engine::Handle<Engine::CanvasGroup> canvasGroup;

protected:
    void Update() override;
};
