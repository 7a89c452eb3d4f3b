/*
 * Walks a character controller from keys and mouse. Awake finds the body and the camera and locks
 * the cursor, which OnDestroy releases. Each Update reads the input first, then tilts the camera,
 * turns this object, and moves the body along the new heading. Tilt and fall speed carry over
 * between frames; the input is read anew.
 */
#include "Scripts/Presentation/FirstPersonController.h"

#include <algorithm>

#include "engine/Input/InputSystem.h"
#include "engine/Physics/CharacterController.h"
#include "engine/Render/Camera.h"

using Engine::KeyCode;
using Engine::Vector3;

void FirstPersonController::Reflect(Engine::TypeBuilder<FirstPersonController>& t) {
    t.Field("moveSpeed", &FirstPersonController::moveSpeed)
        .Field("lookSensitivity", &FirstPersonController::lookSensitivity)
        .Field("gravity", &FirstPersonController::gravity);
}

void FirstPersonController::Awake() {
    controller = gameObject->GetComponent<Engine::CharacterController>();
    if (Engine::Transform* child = transform->Find("Camera"))
        cameraObject = child->gameObject->Self();
    else if (Engine::Camera* main = Engine::Camera::Main())
        cameraObject = main->gameObject->Self();
    Engine::Runtime::Current().Input().SetCursorLocked(true);
}

void FirstPersonController::OnDestroy() {
    Engine::Runtime::Current().Input().SetCursorLocked(false);
}

void FirstPersonController::ReadInput() {
    const Engine::InputSystem& input = Engine::Runtime::Current().Input();
    const auto axis = [&](KeyCode positive, KeyCode negative) {
        // Opposite keys held together cancel to 0.
        return (input.GetKey(positive) ? 1.0f : 0.0f) - (input.GetKey(negative) ? 1.0f : 0.0f);
    };
    moveInput = {axis(KeyCode::D, KeyCode::A), axis(KeyCode::W, KeyCode::S)};
    // Pressing two ways at once walks no faster.
    if (moveInput.SqrMagnitude() > 1.0f)
        moveInput = moveInput.Normalized();
    lookInput = input.MouseDelta();
}

void FirstPersonController::Update() {
    ReadInput();
    const float dt = Engine::Time::DeltaTime();
    // The mouse delta is already a whole frame's motion, so it is not scaled by dt. The limit
    // stops the view short of straight up or down.
    pitch = std::clamp(pitch - lookInput.y * lookSensitivity, -PitchLimit, PitchLimit);
    // Tilting is skipped when the camera sits on this very object, whose rotation carries the
    // turn.
    if (Engine::GameObject* eye = cameraObject.Get(); eye != nullptr && eye != gameObject) {
        Vector3 angles = eye->transform.LocalEulerAngles();
        angles.x = pitch;
        eye->transform.SetLocalEulerAngles(angles);
    }
    transform->SetRotation(
        Engine::Quaternion::AngleAxis(lookInput.x * lookSensitivity, Vector3::up) *
        transform->Rotation());
    Engine::CharacterController* body = controller.Get();
    if (body == nullptr)
        return;
    // On the ground the fall speed is reset rather than left to build up, and the small downward
    // value keeps pressing the body to the floor. An upward speed is left alone.
    if (body->isGrounded() && verticalSpeed < 0)
        verticalSpeed = GroundedFallSpeed;
    // Move is given a distance, so speed is scaled by dt again below: from -1 at 0.02 s the speed
    // becomes -1.1962 and the drop about 0.024.
    verticalSpeed += gravity * dt;
    const Vector3 walk =
        (transform->Right() * moveInput.x + transform->Forward() * moveInput.y) * moveSpeed * dt;
    body->Move(walk + Vector3(0.0f, verticalSpeed * dt, 0.0f));
}

TAVRIN_REGISTER_COMPONENT(FirstPersonController);
