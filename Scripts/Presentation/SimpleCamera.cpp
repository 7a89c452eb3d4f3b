/*
 * Turns the camera part of the way towards its orbit angles each frame, then places it behind the
 * target along that new rotation; without a target it stays put.
 */
#include "Scripts/Presentation/SimpleCamera.h"

#include "engine/Core/HandleCodec.h"

void SimpleCamera::Reflect(Engine::TypeBuilder<SimpleCamera>& t) {
    t.Field("orbit", &SimpleCamera::orbit)
        .Field("distance", &SimpleCamera::distance)
        .Field("smoothing", &SimpleCamera::smoothing)
        .Field("offset", &SimpleCamera::offset)
        .Field("target", &SimpleCamera::target);
}

void SimpleCamera::LateUpdate() {
    const Engine::GameObject* followed = target.Get();
    if (followed == nullptr)
        return;
    const Engine::Quaternion wanted = Engine::Quaternion::Euler({orbit.y, orbit.x, 0.0f});
    // With smoothing 5, a 0.02 s frame covers a tenth of the remaining turn; the clamp stops a
    // frame over 0.2 s from overshooting.
    const float fraction = Engine::Mathf::Clamp01(Engine::Time::DeltaTime() * smoothing);
    const Engine::Quaternion rotation =
        Engine::Quaternion::Slerp(transform->Rotation(), wanted, fraction);
    transform->SetRotation(rotation);
    transform->SetPosition(followed->transform.Position() + offset +
                           rotation * Engine::Vector3(0.0f, 0.0f, -distance));
}

TAVRIN_REGISTER_COMPONENT(SimpleCamera);
