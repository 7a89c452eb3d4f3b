#pragma once

#include "engine/Engine.h"
#include "engine/UI/UI.h"

// A four-bar signal meter: the first bar lights for any signal, bar n for n - 1 quarters.
class UISignalBar : public Engine::Component {
    TAVRIN_COMPONENT(UISignalBar, Engine::Component)
public:
    static void Reflect(Engine::TypeBuilder<UISignalBar>& t);

    float delta = 0.0f;
    Engine::Handle<Engine::Image> bar1, bar2, bar3, bar4;

protected:
    void Start() override;
    void Update() override;
};
