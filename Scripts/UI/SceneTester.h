#pragma once

#include <string>

#include "engine/Engine.h"

// A developer's button over the screen that reloads the start scene, to try the way back
// from a ride to the start interface without riding one.
class SceneTester : public Engine::Component {
    TAVRIN_COMPONENT(SceneTester, Engine::Component)
public:
    static void Reflect(Engine::TypeBuilder<SceneTester>& t);

    Engine::Rect buttonRect{10.0f, 10.0f, 150.0f, 40.0f};
    std::string buttonText = "Go to Start Menu";

    static constexpr const char* ReturnedNotice = "Loaded back into Start UI";

    // What the button does: arms the world's return callback and reloads the start scene.
    void ReloadStartScene();

protected:
    void OnGUI() override;
};
