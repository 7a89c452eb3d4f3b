/*
 * Aims and zooms a camera at a rider close to the finish. Each physics step first lets
 * UpdateTarget keep, drop or choose the rider, then eases the lens and turns the camera, so both
 * work on the target of that same step. LateUpdate separately refreshes the clear-view flag by
 * raycast at a slower pace. Target choice and view check each have their own timestamp, measured
 * on the time since start.
 */
#include "Scripts/Presentation/FinishLineCamera.h"

#include <algorithm>
#include <cmath>

#include "Scripts/Presentation/RiderFocus.h"
#include "Scripts/Riders/RiderAI.h"
#include "Scripts/Riders/RiderController.h"
#include "Scripts/World/Player.h"
#include "Scripts/World/Session.h"
#include "Scripts/World/World.h"
#include "engine/Physics/Collider.h"
#include "engine/Physics/Physics.h"
#include "engine/Render/Camera.h"

using Engine::Quaternion;
using Engine::Vector3;

void FinishLineCamera::Reflect(Engine::TypeBuilder<FinishLineCamera>& t) {
    t.Field("distThresholdFocusMeters", &FinishLineCamera::distThresholdFocusMeters);
}

void FinishLineCamera::Start() {
    camera = gameObject->GetComponent<Engine::Camera>();
}

void FinishLineCamera::FixedUpdate() {
    Step(Engine::Time::FixedDeltaTime());
}

void FinishLineCamera::LateUpdate() {
    const double now = Engine::Time::TimeSinceStart();
    if (now - lastClearcast > ClearcastEvery) {
        IsClearToTargetRoutine = IsClearToTarget();
        lastClearcast = now;
    }
}

void FinishLineCamera::UpdateTarget() {
    const World* world = World::Instance();
    const Kelm::Session* session = world != nullptr ? world->session.get() : nullptr;
    const double now = Engine::Time::TimeSinceStart();
    const Player* target = targetPlayer.Get();
    if (session != nullptr && session->EveryoneFinished())
        return;  // the last target is kept for good
    // Outside online sessions, a target that finishes restarts the hold, so it is watched for 8
    // more seconds. targetFinished lets this happen once per target; otherwise the hold would be
    // renewed at every step and never run out.
    if ((session == nullptr || !session->online) && target != nullptr && !targetFinished) {
        const RiderAI* ai = target->riderAI.Get();
        if (ai != nullptr && ai->finished) {
            lastTargetUpdate = now;
            targetFinished = true;
        }
    }
    if (now - lastTargetUpdate <= TargetHold)
        return;
    // The hold is over, so the front rider is considered afresh, and may be the same one again.
    // The timer restarts even when nobody is near enough, so the next look comes after another
    // full hold.
    targetPlayer = {};
    targetFinished = false;
    if (session != nullptr) {
        Engine::Handle<Player> front = session->FrontPlayer();
        const RiderController* controller = front ? front->riderController.Get() : nullptr;
        if (controller != nullptr &&
            controller->_distanceFromFinish.load() < distThresholdFocusMeters)
            targetPlayer = front;
    }
    lastTargetUpdate = now;
}

void FinishLineCamera::Step(float deltaTime) {
    UpdateTarget();
    Engine::Camera* lens = camera.Get();
    const Player* target = targetPlayer.Get();
    if (lens != nullptr && target != nullptr) {
        const float d = Vector3::Distance(transform->Position(), target->transform->Position());
        // The lens narrows with distance to keep the rider large: at 30 units it wants (1 - 30/60)
        // * 60 = 30 degrees, and from 58 units on it stays at the minimum of 2.
        const float wanted = std::clamp((1.0f - d / ZoomReach) * MaxFov, MinFov, MaxFov);
        // Moves a share of the gap each step, 4% at 0.02 s; the clamp keeps a long step from
        // overshooting.
        lens->fieldOfView +=
            (wanted - lens->fieldOfView) * std::clamp(2.0f * deltaTime, 0.0f, 1.0f);
    }
    Vector3 look;
    if (target != nullptr) {
        look = RiderFocus::Point(*target) - transform->Position();
    } else {
        // With no target the camera returns to its parent's heading; without a parent it holds its
        // own.
        const Engine::Transform* parent = transform->Parent();
        look = parent != nullptr ? parent->Forward() : transform->Forward();
    }
    // A vector this short gives no usable direction, so the rotation stays.
    if (look.SqrMagnitude() < 1e-10f)
        return;
    const Quaternion wanted = Quaternion::LookRotation(look);
    const float angle = Quaternion::Angle(transform->Rotation(), wanted);
    const RiderAI* ai = target != nullptr ? target->riderAI.Get() : nullptr;
    const bool finished = ai != nullptr && ai->finished;
    // A large turn is made at once, except towards a finished rider, who is followed smoothly
    // however wide the angle.
    if (angle > SnapAngle && !finished)
        transform->SetRotation(wanted);
    else
        transform->SetRotation(Quaternion::Slerp(transform->Rotation(), wanted, 5.0f * deltaTime));
}

bool FinishLineCamera::IsClearToTarget() {
    const Player* target = targetPlayer.Get();
    if (target == nullptr)
        return false;
    // Stamped here too, so a direct call also puts off the next periodic check.
    lastClearcast = Engine::Time::TimeSinceStart();
    const Vector3 from = transform->Position();
    const Vector3 to = RiderFocus::Point(*target);
    const std::optional<Engine::RaycastHit> hit = Engine::Physics::World().Raycast(
        Engine::Ray(from, (to - from).Normalized()), Engine::PhysicsWorld::MaxQueryDistance,
        ClearViewMask, Engine::QueryTriggerInteraction::Ignore);
    if (!hit)
        return true;
    // Comparing root objects lets a hit on any collider in the rider's hierarchy count as the
    // rider.
    const Engine::Collider* collider = hit->collider.Get();
    return collider != nullptr &&
           collider->transform->Root().gameObject == target->transform->Root().gameObject;
}

TAVRIN_REGISTER_COMPONENT(FinishLineCamera);
