/*
 * Drives a convoy motorbike and its camera on top of ConvoyVehicle. Update chooses the rider to
 * follow, then handles the delayed start, the handover to the finish camera, the convoy movement
 * and the zoom. FixedUpdate turns the camera after the base class has done its physics step.
 * tagPlayer links these steps, and without a rider they are skipped; the relocating and finished
 * states override both the road offset and the zoom.
 */
#include "Scripts/Presentation/Moto.h"

#include <algorithm>
#include <cmath>

#include "Scripts/Presentation/CameraManager.h"
#include "Scripts/Presentation/RiderFocus.h"
#include "Scripts/Riders/RiderController.h"
#include "Scripts/World/Player.h"
#include "Scripts/World/Session.h"
#include "Scripts/World/World.h"
#include "engine/Animation/Animation.h"
#include "engine/Core/HandleCodec.h"
#include "engine/Physics/Collider.h"
#include "engine/Physics/Physics.h"
#include "engine/Render/Camera.h"

using Engine::Quaternion;
using Engine::Vector3;

void Moto::Reflect(Engine::TypeBuilder<Moto>& t) {
    t.Field("motoSeparation", &Moto::motoSeparation)
        .Field("motoCamera", &Moto::motoCamera)
        .Field("lensLimit", &Moto::lensLimit);
}

// A descent adds its angle directly as distance. For MotoNumber 2, a separation of 8 and a
// gradAngle of -6, the result is the base + 16 + 6; a climb adds nothing.
float Moto::TagDistance() const {
    float distance = tagDistanceBase + motoSeparation * static_cast<float>(MotoNumber);
    const Player* rider = tagPlayer.Get();
    const RiderController* controller = rider != nullptr ? rider->riderController.Get() : nullptr;
    if (controller != nullptr && controller->gradAngle < 0)
        distance += std::abs(controller->gradAngle);
    return distance;
}

Vector3 Moto::WantedRoadOffset() const {
    return IsRelocating() || Finished() ? ReserveOffset() : roadOffset;
}

void Moto::OnNewTag() {
    const Player* rider = tagPlayer.Get();
    const RiderController* controller = rider != nullptr ? rider->riderController.Get() : nullptr;
    if (controller == nullptr)
        return;
    // Beside the rider's own lane, on this motorbike's side of the road.
    const float side = roadOffset.x < 0 ? -1.0f : 1.0f;
    roadOffset = controller->roadOffset + Vector3{random.Range(-0.1f, 0.1f), 0, 0};
    // Keeps the motorbike at least 2 from the road's centre without changing sides. On the
    // negative side, a rider at -3.5 is followed at about -3.5, while one at -1 or at 3 gives
    // about -2.6.
    if (std::abs(roadOffset.x) < 2.0f || (roadOffset.x < 0) != (side < 0))
        roadOffset.x = side * 2.6f + random.Range(-0.1f, 0.1f);
}

bool Moto::OnAir() const {
    const Engine::Camera* own = motoCamera.Get();
    // The null test matters: without it, a motorbike with no camera would match when no camera is
    // active either.
    return own != nullptr && CameraManager::Active() == own;
}

// While its camera is on air the answer is always yes; otherwise the base class decides.
bool Moto::SnapToGround() const {
    const Engine::Camera* own = motoCamera.Get();
    return (own != nullptr && CameraManager::Active() == own) || ConvoyVehicle::SnapToGround();
}

Engine::Routine Moto::StartOffMoto() {
    co_await Engine::WaitForSeconds{static_cast<float>(RearStartDelay)};
    StartedOff = true;
}

void Moto::Start() {
    Seed();
    // Each motorbike's zoom is at its own point of the loop, so they never breathe together.
    if (Engine::Handle<Engine::Animation> animation = GetComponent<Engine::Animation>())
        animation->PlayFrom(ZoomClip, random.Value01());
    ConvoyVehicle::Start();
}

void Moto::Update() {
    // A finished motorbike is removed before anything else, so the rest of the update never runs
    // for it.
    if (Finished()) {
        gameObject->Owner().Destroy(*gameObject);
        return;
    }
    ChooseTag();
    const Player* rider = tagPlayer.Get();
    if (rider == nullptr)
        return;
    const World* world = World::Instance();
    Kelm::Session* session = world != nullptr ? world->session.get() : nullptr;
    // startingOffMoto lets the wait be started once instead of on every frame after the session's
    // start.
    if (session != nullptr && session->Started() && !startingOffMoto) {
        startingOffMoto = true;
        if (!StartedOff)
            StartRoutine(StartOffMoto());
    }
    const RiderController* controller = rider->riderController.Get();
    // motoCamera is tested before the comparison so that an empty handle cannot match an absent
    // active camera.
    if (controller != nullptr && controller->_distanceFromFinish.load() < HandOverToFinish &&
        motoCamera && CameraManager::Active() == motoCamera.Get() && session != nullptr) {
        if (CameraManager* cameras = CameraManager::Instance())
            cameras->SetCamera(session->finishLineCamera, true, false);
    }
    UpdateConvoy();
    SpinWheels();
    Zoom(Engine::Time::DeltaTime());
}

void Moto::FixedUpdate() {
    ConvoyVehicle::FixedUpdate();
    if (tagPlayer)
        Aim(Engine::Time::FixedDeltaTime());
}

void Moto::Zoom(float deltaTime) {
    Engine::Camera* camera = motoCamera.Get();
    const Player* rider = tagPlayer.Get();
    if (camera == nullptr || rider == nullptr)
        return;
    const Engine::Transform* pivot = transform->Find(PivotChild);
    const Vector3 from = pivot != nullptr ? pivot->Position() : camera->transform->Position();
    const float d = Vector3::Distance(from, rider->transform->Position());
    // The lens narrows as the rider gets farther away. With a lensLimit of 50, a distance of 10
    // gives 48 degrees and 25 gives 30; the lower bound holds it at 5 near the limit and beyond,
    // where the formula would reach zero or less.
    const float wanted = IsRelocating() || Finished()
                             ? RelocatingFov
                             : std::clamp((1.0f - d / lensLimit) * 60.0f, 5.0f, 60.0f);
    // The share is capped at 1, so a very long frame lands on the wanted angle instead of
    // overshooting it.
    camera->fieldOfView +=
        (wanted - camera->fieldOfView) * std::clamp(deltaTime * cameraZoomSpeed, 0.0f, 1.0f);
}

void Moto::Aim(float deltaTime) {
    Engine::Camera* camera = motoCamera.Get();
    const Player* rider = tagPlayer.Get();
    if (camera == nullptr || rider == nullptr)
        return;
    const Vector3 head = RiderFocus::Point(*rider, "Head");
    // Beyond AimReach the camera looks straight ahead rather than at the head. The distance is
    // measured from the motorbike, but the look direction from the part that turns.
    const bool far = Vector3::Distance(transform->Position(), head) > AimReach;
    // The pivot turns, and with it the camera on it; a camera straight on the motorbike turns
    // by itself.
    Engine::Transform* pivot = transform->Find(PivotChild);
    Engine::Transform* turning = pivot != nullptr ? pivot : camera->transform;
    const Vector3 look = far ? transform->Forward() : head - turning->Position();
    if (look.SqrMagnitude() < 1e-8f)
        return;
    // A step of 0.02 s covers 4% of the remaining turn, which smooths out the head's small
    // movements.
    turning->SetRotation(Quaternion::Slerp(turning->Rotation(), Quaternion::LookRotation(look),
                                           std::clamp(2.0f * deltaTime, 0.0f, 1.0f)));
}

TAVRIN_REGISTER_COMPONENT(Moto);
