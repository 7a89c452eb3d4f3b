#pragma once

#include "engine/Engine.h"

class GameUI;

// The start screen's object of the menu scene, which carries the front-end container. So far
// only the singleton and the container; the start flow comes with the login screens.
class UIStart : public Engine::Component {
    TAVRIN_COMPONENT(UIStart, Engine::Component)
public:
    static UIStart* Instance() { return instance.Get(); }
    // The front-end container on the same object; nullptr without one.
    GameUI* UI() const;

protected:
    void Awake() override { Engine::ClaimSingleton(instance, *this); }

private:
    static inline Engine::Handle<UIStart> instance;
};
