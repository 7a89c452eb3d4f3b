/*
 * Re-aims at the rider on the ramp each frame and turns a share of the way there, keeping the last
 * direction when there is no rider, session or world.
 */
#include "Scripts/Presentation/StartLineCamera.h"

#include "Scripts/Presentation/RiderFocus.h"
#include "Scripts/World/Session.h"
#include "Scripts/World/World.h"

void StartLineCamera::Start() {
    // Starting from its own heading keeps the camera still until the first rider appears.
    lookDirection = transform->Forward();
}

void StartLineCamera::LateUpdate() {
    const World* world = World::Instance();
    const Kelm::Session* session = world != nullptr ? world->session.get() : nullptr;
    if (const Player* onRamp = session != nullptr ? session->playerOnRamp.Get() : nullptr)
        lookDirection = RiderFocus::Point(*onRamp) + Engine::Vector3{0.0f, AboveHeart, 0.0f} -
                        transform->Position();
    // A vector this short gives LookRotation no usable direction.
    if (lookDirection.SqrMagnitude() < 1e-10f)
        return;
    transform->SetRotation(Engine::Quaternion::Slerp(
        transform->Rotation(), Engine::Quaternion::LookRotation(lookDirection),
        TurnRate * Engine::Time::DeltaTime()));
}

TAVRIN_REGISTER_COMPONENT(StartLineCamera);
