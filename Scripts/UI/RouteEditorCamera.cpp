/*
 * Orbits a camera round a target while the route editor is visible. Update eases targetPos towards
 * the target object; LateUpdate then reads the input, lets Calculate change the distance, the
 * angles or the target's place, and sets the camera from the result. Panning therefore moves the
 * target and the camera follows through targetPos. LateUpdate sets touchCount before Calculate
 * reads it, and the pinch fields carry the finger gap from one frame to the next.
 */
#include "Scripts/UI/RouteEditorCamera.h"

#include <algorithm>
#include <cmath>

#include "Scripts/Content/Curves.h"
#include "Scripts/UI/GameUI.h"
#include "Scripts/UI/Menus/UIRouteEditor.h"
#include "Scripts/World/World.h"
#include "engine/Input/InputSystem.h"
#include "engine/Physics/PhysicsWorld.h"
#include "engine/UI/UI.h"

using Engine::Vector2;
using Engine::Vector3;

namespace {

// Direction and length eased separately, so the point swings round rather than cutting across.
Vector3 SlerpPositions(const Vector3& from, const Vector3& to, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    const float a = from.Magnitude(), b = to.Magnitude();
    // A vector of no length has no direction to swing from, so the points are blended in a
    // straight line.
    if (a < 1e-6f || b < 1e-6f)
        return Vector3::Lerp(from, to, t);
    const Vector3 u = from * (1.0f / a), v = to * (1.0f / b);
    // Rounding can push the product just past 1, where acos would give NaN.
    const float cosine = std::clamp(Vector3::Dot(u, v), -1.0f, 1.0f);
    const float angle = std::acos(cosine);
    Vector3 direction;
    // Nearly equal directions have a sine close to 0, which the other branch would divide by.
    if (angle < 1e-5f) {
        direction = Vector3::Lerp(u, v, t).Normalized();
    } else {
        const float s = std::sin(angle);
        direction = u * (std::sin((1.0f - t) * angle) / s) + v * (std::sin(t * angle) / s);
    }
    // From (2, 0, 0) to (0, 4, 0) at t = 0.5 the direction is halfway round the right angle and
    // the length is 3, giving about (2.12, 2.12, 0).
    return direction * (a + (b - a) * t);
}

float SensitivityCurve(float value) {
    const Kelm::Curves* curves = Kelm::Curves::Instance();
    // Without the curves the setting is used as it is.
    return curves != nullptr ? curves->sensitivityCurve.Evaluate(value) : value;
}

// Collision steps of one frame, so a camera buried deep still ends its frame.
constexpr int MaxCollisionSteps = 1000;

}  // namespace

void RouteEditorCamera::Reflect(Engine::TypeBuilder<RouteEditorCamera>& t) {
    t.Field("target", &RouteEditorCamera::target)
        .Field("yMinLimit", &RouteEditorCamera::yMinLimit)
        .Field("yMaxLimit", &RouteEditorCamera::yMaxLimit)
        .Field("distance", &RouteEditorCamera::distance)
        .Field("minDistance", &RouteEditorCamera::minDistance)
        .Field("maxDistance", &RouteEditorCamera::maxDistance)
        .Field("smoothing", &RouteEditorCamera::smoothing)
        .Field("worldScrollSensitivity", &RouteEditorCamera::worldScrollSensitivity)
        .Field("rotationSensitivity", &RouteEditorCamera::rotationSensitivity)
        .Field("zoomSensitivity", &RouteEditorCamera::zoomSensitivity)
        .Field("pinchSensitivity", &RouteEditorCamera::pinchSensitivity)
        .Field("mouseScrollSpeed", &RouteEditorCamera::mouseScrollSpeed)
        .Field("colliderSphere", &RouteEditorCamera::colliderSphere)
        .Field("layerMask", &RouteEditorCamera::layerMask);
}

float RouteEditorCamera::PanSensitivityCtl() const {
    const World* world = World::Instance();
    // With no world the setting counts as 0.5, which without curves gives a factor of 1. The floor
    // of 0.05 keeps the camera movable at the lowest setting.
    return std::max(2.0f * SensitivityCurve(world ? world->CameraPanSensitivity : 0.5f), 0.05f);
}

float RouteEditorCamera::ZoomSensitivityCtl() const {
    const World* world = World::Instance();
    return std::max(2.0f * SensitivityCurve(world ? world->CameraZoomSensitivity : 0.5f), 0.05f);
}

float RouteEditorCamera::getSensitivity() const {
    // Panning speeds up as the camera moves away. With worldScrollSensitivity 1 and maxDistance
    // 100, a distance of 96 gives 96 / 48 = 2, while 24 gives 0.5, raised to 0.8.
    return std::clamp(worldScrollSensitivity * distance / (maxDistance * 0.48f), 0.8f, 4.0f);
}

void RouteEditorCamera::ResetOrientation() {
    // Relies on Start having stored the layout's distance. The distance applies at the next
    // placement, while the angles are eased in by GetRotation.
    distance = startDistance;
    x = 0.0f;
    y = 20.0f;
    offsetForward = Vector3::zero;
}

float RouteEditorCamera::ClampAngle(float angle, float min, float max) {
    // At most one full turn is added or taken off before the clamp: 370 becomes 10.
    if (angle < -360.0f)
        angle += 360.0f;
    if (angle > 360.0f)
        angle -= 360.0f;
    return std::clamp(angle, min, max);
}

Engine::Quaternion RouteEditorCamera::GetRotation() const {
    // One easing step from the transform's present rotation towards pitch y and yaw x. Calling it
    // again after the transform has been set goes a step further. The factor is held at 1, so a
    // long frame lands on the goal instead of passing it.
    return Engine::Quaternion::Slerp(transform->Rotation(), Engine::Quaternion::Euler(y, x, 0.0f),
                                     std::clamp(Engine::Time::DeltaTime() * smoothing, 0.0f, 1.0f));
}

Vector3 RouteEditorCamera::GetPosition() const {
    return targetPos + offset + GetRotation() * Vector3(0.0f, 0.0f, -distance);
}

Vector3 RouteEditorCamera::GetPositionAbsoluteNoOffset() const {
    // The position without the height that the collision check has added.
    return GetPosition() - offset;
}

void RouteEditorCamera::Start() {
    startDistance = distance;
    FindEditor();
    if (Engine::GameObject* aim = target.Get())
        targetPos = aim->transform.Position();
}

void RouteEditorCamera::FindEditor() {
    // LateUpdate repeats the search until it succeeds, so an editor created after Start is still
    // found.
    if (uiRouteEditor)
        return;
    if (Engine::Handle<Engine::GameObject> editor =
            gameObject->Owner().Find("UIStart/" + std::string(UIRouteEditor::MenuName))) {
        uiRouteEditor = editor->GetComponent<UIRouteEditor>();
        uiRouteEditorCg = editor->GetComponent<Engine::CanvasGroup>();
    }
}

void RouteEditorCamera::Update() {
    Engine::GameObject* aim = target.Get();
    if (aim == nullptr)
        return;
    const Vector3 goal = aim->transform.Position();
    // A point practically at the origin counts as not set yet and jumps straight to the goal.
    if (targetPos.SqrMagnitude() < 1e-10f)
        targetPos = goal;
    targetPos = SlerpPositions(targetPos, goal, smoothing * Engine::Time::DeltaTime());
}

void RouteEditorCamera::LateUpdate() {
    FindEditor();
    const Engine::CanvasGroup* group = uiRouteEditorCg.Get();
    const UIRouteEditor* editor = uiRouteEditor.Get();
    // While the editor is missing or hidden, the camera stays where it is and input is ignored.
    if (group == nullptr || editor == nullptr || group->alpha <= 0.0f)
        return;
    const Engine::InputSystem& input = gameObject->Owner().Input();
    const std::vector<Engine::PointerEventData> touches = GameUI::ActiveTouches();
    touchCount = static_cast<int>(touches.size());
    // The value only helps decide whether Calculate runs; Calculate works out the change of
    // distance for itself.
    float zoom = input.MouseScrollDelta().y;
    if (touches.size() >= 2) {
        const Vector2 now = touches[1].position - touches[0].position;
        const Vector2 before =
            (touches[1].position - touches[1].delta) - (touches[0].position - touches[0].delta);
        zoom = (now.Magnitude() - before.Magnitude()) * pinchSensitivity;
    }
    if ((zoom != 0.0f || input.GetMouseButton(0) || !touches.empty()) &&
        !editor->IsBusyCantMoveCamera()) {
        Calculate();
    } else {
        if (touchCount == 1)
            lastSingleTouchReleased = Engine::Time::TimeSinceStart();
        touchCount = 0;
        // Marks that no pinch is under way, so the first frame of the next one only records the
        // fingers and the distance does not jump.
        lastPinchDiff = Vector2{0.0f, 0.0f};
    }
    // Taken once, so that position and direction come from the same easing step.
    const Engine::Quaternion rotation = GetRotation();
    transform->SetPositionAndRotation(
        targetPos + offset + rotation * Vector3(0.0f, 0.0f, -distance), rotation);

    // An empty mask switches the collision check off.
    if (layerMask == 0)
        return;
    Engine::PhysicsWorld& physics = gameObject->Owner().Physics();
    // The position without the lift, so that base + offset follows each change of offset below.
    // The transform itself gets the new offset at the next placement.
    const Vector3 base = transform->Position() - offset;
    int steps = 0;
    // Both loops count in the same steps variable, so the limit holds for the two together.
    while (steps++ < MaxCollisionSteps &&
           !physics.OverlapSphere(base + offset, colliderSphere, layerMask).empty())
        offset.y += 1.0f;
    while (steps++ < MaxCollisionSteps && offset.y > 0.0f &&
           physics.OverlapSphere(base + offset, colliderSphere, layerMask).empty())
        offset.y -= 1.0f;
}

void RouteEditorCamera::Calculate() {
    const Engine::InputSystem& input = gameObject->Owner().Input();
    const std::vector<Engine::PointerEventData> touches = GameUI::ActiveTouches();
    const bool touch = !touches.empty();
    const bool held = input.GetMouseButton(0);
    const bool shift = input.GetKey(Engine::KeyCode::LeftShift);
    const float scroll = input.MouseScrollDelta().y;
    const float dt = Engine::Time::DeltaTime();
    const double now = Engine::Time::TimeSinceStart();
    float dx = 0.0f, dy = 0.0f, f = 0.0f;
    const Engine::EventSystem* events = Engine::EventSystem::Current();
    const bool selected = events != nullptr && events->SelectedGameObject() != nullptr;
    // While an interface object is selected, dx, dy and f stay 0, so a drag neither pans nor turns
    // the camera.
    if ((touch || held || scroll != 0.0f) && !selected) {
        if (touch) {
            dx = touches.front().delta.x;
            dy = touches.front().delta.y;
        } else {
            // Mouse movement counts three times as much as the same touch movement, for panning
            // and turning alike.
            dx = input.MouseDelta().x * 3.0f;
            dy = input.MouseDelta().y * 3.0f;
        }
        if ((touch && touchCount == 1) || held) {
            const Vector2 pointer =
                touch && touchCount == 1 ? touches.front().position : input.MousePosition();
            if (lastSingleTouchReleased > 0.0 && now - lastSingleTouchReleased < 0.14) {
                const float gap = Vector2::Distance(pointer, lastSingleTouchPos);
                if (gap < 100.0f) {
                    cameraCentered = false;
                    focusToRoute = true;
                }
                lastSingleTouchReleased = 0.0;
                Engine::Log::Info("Touch distance: {}. Touch pos: ({}, {})", gap,
                                  lastSingleTouchPos.x, lastSingleTouchPos.y);
            }
            lastSingleTouchPos = pointer;
        }
        if (touches.size() == 2) {
            f = Vector2::Distance(touches[0].position, touches[1].position);
            // Spreading the fingers brings the camera nearer: a gap growing from 200 to 210 takes
            // 10 times the sensitivity factors and the frame time off the distance. The test skips
            // the first frame of a pinch, which has no earlier gap to compare with.
            if (lastPinchDiff.SqrMagnitude() > 0.0f)
                distance -= zoomSensitivity * (f - lastPinchDiffDist) * ZoomSensitivityCtl() * dt;
            lastPinchDiff = touches[1].position - touches[0].position;
        } else {
            lastPinchDiff = Vector2{0.0f, 0.0f};
            f = 0.0f;
        }
        if (scroll != 0.0f)
            distance -= ZoomSensitivityCtl() * scroll * dt * mouseScrollSpeed;
        // Applied after both pinch and wheel, so neither can leave the allowed range.
        distance = std::clamp(distance, minDistance, maxDistance);
        lastTouch = now;
    }
    const float p = PanSensitivityCtl();
    // One finger pans, and so does a held button without shift; shift keeps the held button for
    // turning below.
    if ((touch && (touchCount == 1 || (held && !shift))) || (!touch && held && !shift)) {
        if (Engine::GameObject* aim = target.Get()) {
            const float c = getSensitivity();
            const Vector3 forward = transform->Forward();
            // Dropping the height keeps the target on its level. The vector is not normalised: at
            // a pitch of 60 degrees its length is 0.5, so an up or down drag moves the target half
            // as far as at a level view.
            const Vector3 flat(forward.x, 0.0f, forward.z);
            Vector3 position = aim->transform.Position();
            position = position - flat * (dy * c * p);
            position = position - transform->Right() * (dx * c * p);
            aim->transform.SetPosition(position);
        }
    }
    if (focusToRoute) {
        if (!cameraCentered) {
            if (UIRouteEditor* editor = uiRouteEditor.Get())
                editor->UpdateCameraCenter(true);
            cameraCentered = true;
            focusToRoute = false;
        }
        // Stored on this early way out too, since the next frame measures its pinch against it.
        // Turning is left out for this frame.
        lastPinchDiffDist = f;
        return;
    }
    // Two fingers turn the camera when their gap has changed by less than 20 since the last frame.
    // After a one-finger frame the stored gap is 0, so the second finger's landing does not start
    // a turn unless the fingers are that close.
    const bool twoFingerTurn = touches.size() == 2 && std::abs(f - lastPinchDiffDist) < 20.0f &&
                               lastPinchDiff.SqrMagnitude() > 0.0f;
    if (twoFingerTurn || (touches.size() != 2 && held && shift)) {
        x += dx * rotationSensitivity * p;
        y -= dy * rotationSensitivity * p;
    }
    cameraCentered = false;
    if (y < -360.0f)
        y += 360.0f;
    if (y > 360.0f)
        y -= 360.0f;
    // The pitch is held within its limits; x has none, so the camera can circle the target
    // endlessly.
    y = std::clamp(y, yMinLimit, yMaxLimit);
    lastPinchDiffDist = f;
}

TAVRIN_REGISTER_COMPONENT(RouteEditorCamera);
