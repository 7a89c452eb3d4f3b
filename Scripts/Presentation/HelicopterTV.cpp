/*
 * Flies a circling camera carrier around the session's target rider and aims its lens. Start
 * places it, then LateUpdate moves it on drawn frames in a set order: hover offset, field of view,
 * clearance search, eased step toward the hover point. UpdateCamera aims only while CameraManager
 * has this camera active, and is reached from both LateUpdate and FixedUpdate. UpdateOffset and
 * UpdateClearance write offset and colliderOffset, which MyPosition adds to the rider's position.
 * A rider picked by PickRider goes into the session and comes back as the target on the next call.
 */
#include "Scripts/Presentation/HelicopterTV.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "Scripts/Content/Curves.h"
#include "Scripts/Core/Vendor.h"
#include "Scripts/Presentation/CameraManager.h"
#include "Scripts/Presentation/FrameEasing.h"
#include "Scripts/World/MenuScreens.h"
#include "Scripts/World/Player.h"
#include "Scripts/World/Session.h"
#include "Scripts/World/World.h"
#include "engine/Animation/Animation.h"
#include "engine/Core/HandleCodec.h"
#include "engine/Input/InputSystem.h"
#include "engine/Physics/Collider.h"
#include "engine/Physics/Physics.h"
#include "engine/Render/Camera.h"
#include "engine/UI/EventSystem.h"

using Engine::Quaternion;
using Engine::Vector3;

namespace {

// The clearance search gives up this far above the target, so a sphere that never comes
// free (inside a collider) cannot hold the frame.
constexpr float ClearanceLimit = 5000;

// The pointer is borrowed from the world, so callers fetch it anew instead of storing it; it is
// null without a world or a session.
Kelm::Session* CurrentSession() {
    const World* world = World::Instance();
    return world != nullptr ? world->session.get() : nullptr;
}

}  // namespace

void HelicopterTV::Reflect(Engine::TypeBuilder<HelicopterTV>& t) {
    t.Field("heliCamera", &HelicopterTV::heliCamera)
        .Field("height", &HelicopterTV::height)
        .Field("radius", &HelicopterTV::radius)
        .Field("targetZoom", &HelicopterTV::targetZoom)
        .Field("colliderSphere", &HelicopterTV::colliderSphere)
        .Field("donutSpeed", &HelicopterTV::donutSpeed)
        .Field("checkUpLayerMask", &HelicopterTV::checkUpLayerMask);
}

Engine::Handle<Player> HelicopterTV::TargetPlayer() const {
    const Kelm::Session* session = CurrentSession();
    if (session == nullptr)
        return {};
    if (Engine::Handle<Player> active = session->ActivePlayer())
        return active;
    return session->FrontPlayer();
}

// colliderOffset is part of the sum so that Sphere tests the very height UpdateClearance is
// trying. Without a rider the sum is taken from the world origin; Start and LateUpdate return
// before they would use that.
Vector3 HelicopterTV::MyPosition() const {
    const Player* target = TargetPlayer().Get();
    const Vector3 base = target != nullptr ? target->transform->Position() : Vector3::zero;
    return base + offset + colliderOffset;
}

bool HelicopterTV::Sphere() const {
    return !Engine::Physics::World()
                .OverlapSphere(MyPosition(), colliderSphere, Vendor::LayerMaskIgnoreAndPlayers,
                               Engine::QueryTriggerInteraction::Ignore)
                .empty();
}

void HelicopterTV::UpdateOffset() {
    // hoverAngle is in radians: 0 lies radius along +x, a quarter turn lies radius along +z.
    offset = {std::cos(hoverAngle) * radius, height, std::sin(hoverAngle) * radius};
}

void HelicopterTV::Start() {
    // Seeded from the object's name, so the starting angle and the clip's starting point follow
    // from that name.
    random.Seed(std::hash<std::string>{}(gameObject->name) ^ 0x4E11ULL);
    hoverAngle = random.Range(0.0f, 6.2831853f);
    UpdateOffset();
    if (Engine::Handle<Engine::Animation> animation = GetComponent<Engine::Animation>())
        animation->PlayFrom(ZoomClip, random.Value01());
    const Player* target = TargetPlayer().Get();
    // With no race to film it stays where it was placed, as it does every frame.
    if (target == nullptr)
        return;
    targetPos = target->transform->Position();
    transform->SetPosition(targetPos + transform->Up() * 10.0f);
    lastPanStart = targetPos;
    // The clearance has to be found before the position is set, because MyPosition includes it.
    // Here the helicopter jumps to the hover point; LateUpdate eases toward it.
    UpdateClearance();
    transform->SetPosition(MyPosition());
}

void HelicopterTV::UpdateClearance() {
    // Nothing moves meanwhile, and each loop starts at the height the one before ended on:
    // the answer there is kept rather than asked for again (the sphere is large, and the
    // ground under it costly to test).
    float askedAt = 0.0f;
    bool asked = false, blocked = false;
    auto sphere = [&] {
        if (!asked || askedAt != colliderOffset.y) {
            blocked = Sphere();
            askedAt = colliderOffset.y;
            asked = true;
        }
        return blocked;
    };
    // The offset carries over between calls, so a settled height costs few tests. If 12 is the
    // first free height above the rider's hover point, the first call climbs from 0 to 12, drops
    // to 11, finds it blocked and returns to 12; the next call tests only 12 and 11.
    while (sphere() && colliderOffset.y < ClearanceLimit)
        colliderOffset.y += 1.0f;
    while (colliderOffset.y > 0 && !sphere())
        colliderOffset.y -= 1.0f;
    // Lowered one step too far into the ground: back up to the free height.
    if (colliderOffset.y >= 0 && sphere() && colliderOffset.y < ClearanceLimit)
        colliderOffset.y += 1.0f;
    colliderOffset.y = std::max(colliderOffset.y, 0.0f);
}

void HelicopterTV::LateUpdate() {
    // It only films: it flies for drawn frames, over the time since the last one.
    if (!Engine::Time::IsDrawnFrame() || !TargetPlayer())
        return;
    const float frame = Engine::Time::DeltaTime();
    const float dt = Engine::Time::DrawnDeltaTime();
    hoverAngle += donutSpeed * dt;
    UpdateOffset();
    // Share makes one drawn frame ease as far as the frames it stands for. With a speed of 0.5,
    // frames of 0.02 s and 0.06 s since the last drawn one, a single frame covers 0.01 and three
    // compound to 1 - 0.99^3, about 0.0297.
    if (Engine::Camera* camera = heliCamera.Get())
        camera->fieldOfView +=
            (targetZoom - camera->fieldOfView) * FrameEasing::Share(cameraZoomSpeed, frame, dt);
    UpdateClearance();
    // A mask of 0 turns this check off. A hit means there is a surface overhead, so the helicopter
    // is put above it at once by the hover offset, and the easing below goes on from there.
    if (checkUpLayerMask != 0) {
        if (auto hit = Engine::Physics::World().Raycast(
                Engine::Ray(transform->Position(), Vector3::up),
                Engine::PhysicsWorld::MaxQueryDistance, checkUpLayerMask))
            transform->SetPosition(hit->point + offset);
    }
    const Vector3 goal = MyPosition();
    // Taken before the step, while the full distance to the goal is still there, and flattened so
    // the body turns without pitching.
    Vector3 heading = goal - transform->Position();
    heading.y = 0;
    const float fraction = FrameEasing::Share(moveSpeed, frame, dt);
    transform->SetPosition(transform->Position() + (goal - transform->Position()) * fraction);
    // A direction of almost no length gives LookRotation nothing to face, so the old rotation
    // stays.
    if (heading.SqrMagnitude() > 1e-6f)
        transform->SetRotation(Quaternion::Slerp(transform->Rotation(),
                                                 Quaternion::LookRotation(heading),
                                                 FrameEasing::Share(rotateSpeed, frame, dt)));
    UpdateCamera();
}

// The pan is worked out from the clock rather than added up per call, so aiming here as well as in
// LateUpdate does not speed it up.
void HelicopterTV::FixedUpdate() {
    if (Engine::Time::IsDrawnFrame())
        UpdateCamera();
}

void HelicopterTV::UpdateCamera() {
    Engine::Camera* camera = heliCamera.Get();
    if (camera == nullptr || CameraManager::Active() != camera) {
        cameraWasEnabled = false;
        return;
    }
    const Engine::Handle<Player> target = TargetPlayer();
    const Player* rider = target.Get();
    // Coming on air, the aim starts on the current rider. If the rider changed while off air, the
    // pan below then starts from that same point, so no swing from the old rider is seen.
    if (!cameraWasEnabled) {
        targetPos = rider != nullptr ? rider->transform->Position() : Vector3::zero;
        cameraWasEnabled = true;
    }
    PickRider();
    const double now = Engine::Time::TimeSinceStart();
    // The pan starts from the present aim point, not from the old rider, so a change of target in
    // mid-pan continues without a jump.
    if (target != lastTarget) {
        lastNewTarget = now;
        lastPanStart = targetPos;
    }
    if (rider != nullptr) {
        const Kelm::Curves* curves = Kelm::Curves::Instance();
        // Half the elapsed seconds, so the curve's time 1 is reached after 2 s. Without a curve
        // the blend is linear: 1 s after the change it is 0.5, halfway to the rider.
        const float at = static_cast<float>(now - lastNewTarget) * 0.5f;
        const float blend = std::clamp(curves != nullptr && curves->heliCamPanCurve.length() > 0
                                           ? curves->heliCamPanCurve.Evaluate(at)
                                           : at,
                                       0.0f, 1.0f);
        targetPos = lastPanStart + (rider->transform->Position() - lastPanStart) * blend;
        const Vector3 look = targetPos - camera->transform->Position();
        if (look.SqrMagnitude() > 1e-8f)
            camera->transform->SetRotation(Quaternion::LookRotation(look));
    }
    lastTarget = target;
}

void HelicopterTV::PickRider() {
    Engine::Camera* camera = heliCamera.Get();
    Kelm::Session* session = CurrentSession();
    const Engine::InputSystem& input = Engine::Runtime::Current().Input();
    const std::vector<Engine::InputSystem::Touch> touches = input.Touches();
    // Exactly one finger counts as a press, or the mouse button when nothing touches the screen;
    // two fingers count as released.
    const bool pressed = touches.size() == 1 || (touches.empty() && input.GetMouseButton(0));
    const Engine::Vector2 pointer =
        touches.size() == 1 ? touches.front().position : input.MousePosition();
    if (!pressed) {
        playerRaycastHandled = false;
        return;
    }
    if (playerRaycastHandled || camera == nullptr || session == nullptr)
        return;
    // Set before the remaining tests so that each press gets one attempt: a press that began on
    // the interface and slides off it picks nobody until it is released.
    playerRaycastHandled = true;
    if (const Engine::EventSystem* events = Engine::EventSystem::Current();
        events != nullptr && events->IsPointerOverGameObject())
        return;
    if (!session->AllRidersRolledOut())
        return;
    const auto hit = Engine::Physics::World().Raycast(
        camera->ScreenPointToRay(pointer), Engine::PhysicsWorld::MaxQueryDistance, RiderPickMask);
    if (!hit || !hit->collider)
        return;
    // The collider may sit on a child of the rider's hierarchy, while the Player is looked for on
    // its root object.
    auto picked = hit->collider->transform->Root().gameObject->GetComponent<Player>();
    if (picked && picked != session->ActivePlayer()) {
        session->SetActivePlayer(picked);
        if (MenuScreens* menus = MenuScreens::Main())
            menus->Click();
    }
}

TAVRIN_REGISTER_COMPONENT(HelicopterTV);
