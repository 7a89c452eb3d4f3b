#pragma once

#include "engine/Engine.h"

namespace Engine {
class CharacterController;
}

// A free walking camera for a scene that places one: W, A, S and D walk, the mouse looks
// around (the cursor is locked while it lives), and gravity keeps it on the ground. The object
// turns about the up axis; its child camera ("Camera", else the main camera) tilts.
class FirstPersonController : public Engine::Component {
    TAVRIN_COMPONENT(FirstPersonController, Engine::Component)
public:
    static void Reflect(Engine::TypeBuilder<FirstPersonController>& t);

    static constexpr float PitchLimit = 89;
    static constexpr float GroundedFallSpeed = -1;

    float moveSpeed = 5;
    float lookSensitivity = 2;
    float gravity = -9.81f;
    Engine::Handle<Engine::CharacterController> controller;
    Engine::Handle<Engine::GameObject> cameraObject;
    float pitch = 0;
    float verticalSpeed = 0;
    Engine::Vector2 moveInput;  // x right, y forward, each -1..1
    Engine::Vector2 lookInput;  // the mouse's motion this frame

protected:
    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    void ReadInput();
};
