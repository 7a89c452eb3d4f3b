/*
 * Turns mouse and touch input into the pose of an orbit camera around the followed rider. Update
 * decides whether a press belongs to the interface, LateUpdate reads drags and zoom into angles,
 * tilt and distance, and FixedUpdate builds the rig's pose from those, so input shows at the next
 * fixed step. The flag focusToPlayer switches between two modes: true aims along the rider's
 * heading, false uses the hand-set yaw and pitch. While another camera is on air, LateUpdate parks
 * the rig at that camera's pose.
 */
#include "Scripts/Presentation/CameraController.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "Scripts/Content/Curves.h"
#include "Scripts/Presentation/CameraManager.h"
#include "Scripts/Presentation/CameraProperties.h"
#include "Scripts/World/Player.h"
#include "Scripts/World/Session.h"
#include "Scripts/World/World.h"
#include "engine/Input/InputSystem.h"
#include "engine/Render/Camera.h"
#include "engine/UI/EventSystem.h"

using Engine::Quaternion;
using Engine::Vector2;
using Engine::Vector3;

namespace {

// Signed degrees in (-180, 180]: a camera looking a little up reads as a small negative
// pitch, not as 350 degrees that the pitch limit would turn into looking straight down.
float Signed(float degrees) {
    // Takes off a single turn, so the input must lie within 0 to 360: 350 becomes -10, 90 stays
    // 90.
    return degrees > 180.0f ? degrees - 360.0f : degrees;
}

bool PointerOverInterface() {
    const Engine::EventSystem* events = Engine::EventSystem::Current();
    // Without an event system no press counts as being on the interface, so drags still reach the
    // rig.
    return events != nullptr && events->IsPointerOverGameObject();
}

}  // namespace

void CameraController::Reflect(Engine::TypeBuilder<CameraController>& t) {
    t.Field("yMinLimit", &CameraController::yMinLimit)
        .Field("yMaxLimit", &CameraController::yMaxLimit)
        .Field("maxInputWeight", &CameraController::maxInputWeight)
        .Field("distance", &CameraController::distance)
        .Field("minDistance", &CameraController::minDistance)
        .Field("maxDistance", &CameraController::maxDistance)
        .Field("sensitivity", &CameraController::sensitivity)
        .Field("smoothing", &CameraController::smoothing)
        .Field("lockedInPosSmoothing", &CameraController::lockedInPosSmoothing)
        .Field("scrollSensitivity", &CameraController::scrollSensitivity)
        .Field("pinchSensitivity", &CameraController::pinchSensitivity)
        .Field("offset", &CameraController::offset)
        .Field("offsetForward", &CameraController::offsetForward);
}

void CameraController::Awake() {
    // An instance that fails to claim the singleton stops here.
    if (!Engine::ClaimSingleton(instance, *this))
        return;
    cameraManager = CameraManager::Instance();
}

void CameraController::Start() {
    world = World::Instance();
    // Asked again because the manager may not have claimed its singleton yet when this component
    // awoke.
    if (cameraManager == nullptr)
        cameraManager = CameraManager::Instance();
    if (Engine::Transform* child = transform->Find(CameraChild)) {
        mainCam = child->gameObject->GetComponent<Engine::Camera>();
        // The child sits exactly on the rig, so posing the rig poses the camera.
        child->SetLocalPosition(Vector3::zero);
    }
    if (mainCam && cameraManager != nullptr)
        cameraManager->AddCamera(mainCam, true);
}

// Asks the session afresh on each call, so a change of watched rider shows at the next call.
// Callers must be ready for an empty handle.
Engine::Handle<Engine::GameObject> CameraController::target() const {
    const World* current = World::Instance();
    const Kelm::Session* session = current != nullptr ? current->session.get() : nullptr;
    if (session == nullptr)
        return {};
    if (const Engine::Handle<Player> active = session->ActivePlayer())
        return active->gameObject->Self();
    return session->myPlayerGob;
}

float CameraController::SensitivityCtl(float setting) const {
    const Kelm::Curves* curves = Kelm::Curves::Instance();
    const float shaped = curves != nullptr && curves->sensitivityCurve.length() > 0
                             ? curves->sensitivityCurve.Evaluate(setting)
                             : setting;
    // A setting of 0.5 without a curve gives 1, which leaves the input unscaled. The floor keeps a
    // setting of zero from freezing the control.
    return std::max(shaped * 2.0f, MinSensitivity);
}

float CameraController::PanSensitivityCtl() const {
    const World* current = World::Instance();
    return SensitivityCtl(current != nullptr ? current->CameraPanSensitivity : 0.5f);
}

float CameraController::ZoomSensitivityCtl() const {
    const World* current = World::Instance();
    return SensitivityCtl(current != nullptr ? current->CameraZoomSensitivity : 0.5f);
}

bool CameraController::RigActive() const {
    // The handle is tested first, since with no main camera and nothing on air two null pointers
    // would compare equal.
    return mainCam && CameraManager::Active() == mainCam.Get();
}

float CameraController::ClampAngle(float angle, float min, float max) {
    if (angle < -360.0f)
        angle += 360.0f;
    if (angle > 360.0f)
        angle -= 360.0f;
    // With limits -10 and 90, an angle of -365 wraps to -5 and passes, while 120 stops at 90.
    return std::clamp(angle, min, max);
}

// Leaves out the tilt in offsetForward, so the spring-back test in LateUpdate compares the rig
// with the rider's heading alone.
Vector3 CameraController::GetLookDirectionNoOffsetFwd() const {
    const Engine::GameObject* followed = target().Get();
    const Vector3 forward = followed != nullptr ? followed->transform.Forward() : Vector3::forward;
    return forward * distance - offset;
}

Vector3 CameraController::GetLookDirection() const {
    const Engine::GameObject* followed = target().Get();
    const Vector3 forward = followed != nullptr ? followed->transform.Forward() : Vector3::forward;
    // Subtracting offsetForward makes a positive tilt look down: heading (0, 0, 1), tilt 0.5,
    // distance 4 and no offset give (0, -2, 4), about 27 degrees below level.
    return (forward - offsetForward) * distance - offset;
}

Quaternion CameraController::GetRotation() const {
    // Here y is the pitch and x the yaw, so they go in swapped.
    Quaternion wanted = Quaternion::Euler(y, x, 0.0f);
    if (focusToPlayer) {
        const Vector3 look = GetLookDirection();
        // A near-zero vector has no direction to look along; the hand-set angles are used then.
        if (look.SqrMagnitude() > 1e-8f)
            wanted = Quaternion::LookRotation(look);
    }
    // Covers only part of the remaining turn per call: smoothing 5 and a step of 0.02 s give a
    // tenth. The clamp stops a long step from overshooting.
    return Quaternion::Slerp(transform->Rotation(), wanted,
                             std::clamp(smoothing * Engine::Time::DeltaTime(), 0.0f, 1.0f));
}

Vector3 CameraController::GetPosition() const {
    const Engine::GameObject* followed = target().Get();
    const Vector3 base = followed != nullptr ? followed->transform.Position() : Vector3::zero;
    // Calls GetRotation itself, which starts from the rig's present rotation. Setting that
    // rotation first and then calling this would smooth twice.
    return base + GetRotation() * Vector3(0.0f, 0.0f, -FullDistance()) + offset;
}

void CameraController::Update() {
    const Engine::InputSystem& input = Engine::Runtime::Current().Input();
    if (input.GetMouseButton(0) || !input.Touches().empty()) {
        // Tested only on the first frame of a press and kept until release, so a drag that starts
        // on the road keeps working when it slides over a button, and one that starts on a button
        // never moves the rig.
        if (!mouseOverUIIsButtonDown)
            isPointerOverUI = PointerOverInterface();
        mouseOverUIIsButtonDown = true;
    } else {
        isPointerOverUI = false;
        mouseOverUIIsButtonDown = false;
    }
    const Engine::Handle<Engine::GameObject> followed = target();
    if (!followed) {
        distanceOffset = 0;
        return;
    }
    // The component lookup is done only when the rider changes. A rider without CameraProperties
    // adds no extra distance.
    if (followed != lastTarget) {
        const Engine::Handle<CameraProperties> properties =
            followed->GetComponent<CameraProperties>();
        distanceOffset = properties ? properties->distanceOffset : 0.0f;
        lastTarget = followed;
    }
}

void CameraController::FixedUpdate() {
    if (!target() || CameraManager::Active() == nullptr)
        return;
    // One rotation serves both position and orientation, so the rig looks along the same line it
    // was moved back on.
    const Quaternion rotation = GetRotation();
    const Engine::GameObject* followed = target().Get();
    transform->SetPositionAndRotation(
        followed->transform.Position() + rotation * Vector3(0.0f, 0.0f, -FullDistance()) + offset,
        rotation);
}

Vector2 CameraController::ReadDrag(bool active) {
    const Engine::InputSystem& input = Engine::Runtime::Current().Input();
    const std::vector<Engine::InputSystem::Touch> touches = input.Touches();
    const bool leftDown = input.GetMouseButton(0);
    const double now = Engine::Time::TimeSinceStart();
    const float dt = Engine::Time::DeltaTime();
    Vector2 drag;
    if (!touches.empty() || leftDown) {
        lastTouchOrClick = now;
        // A touch that did not move falls through to the mouse delta if the left button also reads
        // as down.
        if (!touches.empty() && touches.front().deltaPosition != Vector2::zero)
            drag = touches.front().deltaPosition * TouchDragScale;
        else if (leftDown)
            drag = input.MouseDelta();
        if (touches.size() == 1 || (touches.empty() && leftDown)) {
            const Vector2 p = touches.empty() ? input.MousePosition() : touches.front().position;
            // The release time is set when a single press ends, and the position is the last one
            // seen during that press. A new press soon enough and near enough makes a double tap.
            if (lastSingleTouchReleased > 0 && now - lastSingleTouchReleased < DoubleTapSeconds &&
                Vector2::Distance(p, lastSingleTouchPos) < DoubleTapPixels) {
                focusToPlayer = true;
                doubleTapped = true;
            }
            // Cleared at once, so holding the second press does not count as a new double tap on
            // each frame.
            lastSingleTouchReleased = 0;
            // Only a drag on the rig's own picture tilts or frees it: taps and drags on a
            // television shot leave the player's camera as it was.
            const float weight = active ? std::abs(drag.x + drag.y) : 0.0f;
            if (drag.y != 0 && active) {
                // With maxInputWeight 3, a drag of (4, 1) tilts because x is under 6, (7, 1) frees
                // the rig, and (4, 0) frees it in the branch below since it has no vertical part.
                if (std::abs(drag.x) < 2 * maxInputWeight && focusToPlayer) {
                    const float wanted = std::clamp(
                        offsetForward.y + PanSensitivityCtl() * drag.y * sensitivity * -0.05f,
                        TiltMin, TiltMax);
                    // Goes only part of the way: a drag.y of -4 with both sensitivities at 1 asks
                    // for 0.2 more tilt, and smoothing 5 at 0.02 s adds 0.02 of it.
                    offsetForward.y +=
                        (wanted - offsetForward.y) * std::clamp(dt * smoothing, 0.0f, 1.0f);
                } else if (weight > maxInputWeight && focusToPlayer) {
                    focusToPlayer = false;
                }
            } else if (weight > maxInputWeight && focusToPlayer) {
                focusToPlayer = false;
            }
            lastSingleTouchPos = p;
        }
        if (touches.size() == 2) {
            const float s = Vector2::Distance(touches[0].position, touches[1].position);
            // The first frame of a pinch only records the separation, as there is nothing to
            // compare with. Later, spreading by 100 in a 0.02 s frame changes the distance by
            // -0.5, which brings the camera closer.
            if (lastPinchDist > 0)
                distance = std::clamp(distance + (s - lastPinchDist) * dt * PinchDistanceRate,
                                      minDistance, maxDistance);
            lastPinchDist = s;
            drag = drag * SecondaryDragScale;
        } else if (input.GetMouseButton(2)) {
            distance = std::clamp(distance + input.MouseScrollDelta().y, minDistance, maxDistance);
            drag = drag * SecondaryDragScale;
        } else {
            lastPinchDist = 0;
        }
        wasPrimaryMouseButtonDown = leftDown;
    } else {
        // touchCount still holds the previous frame's count here, so lifting one finger or the
        // left button starts the double-tap clock, while lifting two touches together does not by
        // itself.
        if (touchCount == 1 || wasPrimaryMouseButtonDown) {
            wasPrimaryMouseButtonDown = false;
            lastSingleTouchReleased = now;
        }
        lastPinchDist = 0;
        drag = Vector2::zero;
    }
    touchCount = static_cast<int>(touches.size());
    return drag;
}

void CameraController::LateUpdate() {
    if (!target() || CameraManager::Active() == nullptr)
        return;
    const Engine::InputSystem& input = Engine::Runtime::Current().Input();
    const bool active = RigActive();
    const float dt = Engine::Time::DeltaTime();

    // 1. Zoom by the wheel, or by the change of two touches' separation over the frame.
    float zoom = 0;
    if (active) {
        const std::vector<Engine::InputSystem::Touch> touches = input.Touches();
        if (touches.size() > 1) {
            const Engine::InputSystem::Touch& a = touches[0];
            const Engine::InputSystem::Touch& b = touches[1];
            const float now = Vector2::Distance(a.position, b.position);
            const float before =
                Vector2::Distance(a.position - a.deltaPosition, b.position - b.deltaPosition);
            // Positive when the fingers move apart, and step 5 subtracts it, so spreading zooms
            // in.
            zoom = (now - before) * pinchSensitivity * ZoomSensitivityCtl();
        } else {
            zoom = input.MouseScrollDelta().y * scrollSensitivity * ZoomSensitivityCtl();
        }
    }

    // 2. Drag, unless the press began over the interface.
    Vector2 drag;
    if (!isPointerOverUI)
        drag = ReadDrag(active);

    // 3. Orbit by hand, or take the angles the rig now has while it follows.
    if (active && !focusToPlayer) {
        customAngle = true;
        x += drag.x * sensitivity * PanSensitivityCtl();
        y -= drag.y * sensitivity * PanSensitivityCtl();
        y = ClampAngle(y, yMinLimit, yMaxLimit);
    } else {
        // Keeping x and y equal to the actual pose lets a later drag start from there without a
        // jump.
        const Vector3 angles = transform->EulerAngles();
        x = angles.y;
        y = Signed(angles.x);
        // A double tap has already set focusToPlayer, so customAngle, left from the previous
        // frame, tells the cases apart: true means the tap only brings the rig back, false means
        // it was not in hand orbit and the tap moves to the next camera.
        if (!customAngle && doubleTapped && cameraManager != nullptr)
            cameraManager->CycleCameraTap();
        doubleTapped = false;
        customAngle = false;
    }

    // 4. Another camera on air: the rig waits at its pose, so switching back starts there.
    if (!active) {
        if (const Engine::Camera* onAir = CameraManager::Active())
            transform->SetPositionAndRotation(onAir->transform->Position(),
                                              onAir->transform->Rotation());
        return;
    }

    // 5. Zoom; inside the limits zooming in also looks a little more down.
    if (zoom != 0) {
        // A zoom of 10 over 0.02 s takes 0.2 off the distance and adds 0.002 to the tilt; zooming
        // out lowers the tilt, to zero at the least.
        distance -= zoom * dt;
        if (distance > minDistance && distance < maxDistance)
            offsetForward.y = std::max(0.0f, offsetForward.y + zoom * dt * 0.01f);
    }
    distance = std::clamp(distance, minDistance, maxDistance);

    // 6. Spring back behind the rider once the player has let go and the rig points that way.
    const double now = Engine::Time::TimeSinceStart();
    // Zero means no press has been seen yet, so there is nothing to spring back from.
    if (lastTouchOrClick > 0 && now - lastTouchOrClick > SpringBackAfter && !focusToPlayer) {
        const Vector3 behind = GetLookDirectionNoOffsetFwd();
        if (behind.SqrMagnitude() > 1e-8f &&
            Quaternion::Angle(transform->Rotation(), Quaternion::LookRotation(behind)) <
                SpringBackDegrees)
            focusToPlayer = true;
    }
}

TAVRIN_REGISTER_COMPONENT(CameraController);
