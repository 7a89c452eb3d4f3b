#pragma once

#include <string>

#include "engine/Engine.h"
#include "engine/UI/UI.h"

// A typewriter: the label reveals startText over `speed` seconds after Initiate, which also
// runs when its menu is shown ("OnShowMenu").
class TextDialogue : public Engine::Component {
    TAVRIN_COMPONENT(TextDialogue, Engine::Component)
public:
    static void Reflect(Engine::TypeBuilder<TextDialogue>& t);

    Engine::Handle<Engine::Text> textLabel;
    std::string startText;
    float startTime = 0.0f;
    float speed = 5.0f;

    void Initiate();

protected:
    void Start() override;
    void Update() override;
};
