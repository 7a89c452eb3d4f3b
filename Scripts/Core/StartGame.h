#pragma once

#include "engine/Engine.h"

// The boot script of the base scene: brings up the menu scene "StartMenu" on top of the
// base scene, asks for the content manifest, then removes itself.
class StartGame : public Engine::Component {
    TAVRIN_COMPONENT(StartGame, Engine::Component)
public:
    static void Reflect(Engine::TypeBuilder<StartGame>& t);

    // The object of the base scene's canvas shown until the menu scene arrives.
    Engine::Handle<Engine::GameObject> defaultCanvas;

protected:
    void Start() override;

private:
    Engine::Routine Boot();
};
