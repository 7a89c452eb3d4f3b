#pragma once

#include "engine/Engine.h"
#include "engine/UI/CanvasGroup.h"

class UIRouteEditor;

// The route editor's orbit camera on "UICamera": it circles a target point on the map, pans
// when dragged, zooms with a pinch or the mouse wheel, and turns with a two-finger drag or a
// Shift-drag. It follows its target smoothly and acts only while the editor is visible.
class RouteEditorCamera : public Engine::Component {
    TAVRIN_COMPONENT(RouteEditorCamera, Engine::Component)
public:
    static void Reflect(Engine::TypeBuilder<RouteEditorCamera>& t);

    Engine::Handle<Engine::GameObject> target;
    Engine::Handle<UIRouteEditor> uiRouteEditor;
    Engine::Handle<Engine::CanvasGroup> uiRouteEditorCg;
    float x = 0.0f;  // yaw, degrees
    float y = 0.0f;  // pitch, downward positive
    float yMinLimit = 0.0f;
    float yMaxLimit = 90.0f;
    float distance = 1.0f;
    float minDistance = 1.0f;
    float maxDistance = 15.0f;
    float startDistance = 1.0f;
    Engine::Vector3 targetPos;
    Engine::Vector3 offset;
    Engine::Vector3 offsetForward;
    float smoothing = 5.0f;
    float worldScrollSensitivity = 1.0f;
    float rotationSensitivity = 1.0f;
    float zoomSensitivity = 20.0f;
    float pinchSensitivity = 1.0f;
    float mouseScrollSpeed = 250.0f;
    float colliderSphere = 100.0f;
    int layerMask = 0;

    int touchCount = 0;
    Engine::Vector2 lastPinchDiff;
    float lastPinchDiffDist = 0.0f;
    Engine::Vector2 lastSingleTouchPos;
    double lastSingleTouchReleased = 0.0;
    double lastTouch = 0.0;
    bool cameraCentered = false;
    bool focusToRoute = false;

    // Pan and zoom factors from the player's settings, never below 0.05.
    float PanSensitivityCtl() const;
    float ZoomSensitivityCtl() const;
    // Panning is faster zoomed out: distance over 48 % of the farthest, within [0.8, 4].
    float getSensitivity() const;
    Engine::Vector3 GetPosition() const;
    Engine::Vector3 GetPositionAbsoluteNoOffset() const;

    void ResetTargetPos() { targetPos = Engine::Vector3::zero; }
    void ResetOrientation();
    void ResetDistance() { distance = startDistance; }
    void ClearDeltas() { lastPinchDiff = Engine::Vector2{0.0f, 0.0f}; }
    static float ClampAngle(float angle, float min, float max);
    static float reverseNumber(float num, float min, float max) { return min + max - num; }

protected:
    void Start() override;
    void Update() override;
    void LateUpdate() override;

private:
    void FindEditor();
    void Calculate();
    Engine::Quaternion GetRotation() const;
};
