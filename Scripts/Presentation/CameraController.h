#pragma once

#include "engine/Engine.h"

namespace Engine {
class Camera;
}
class CameraManager;
class World;

// The player's own camera: an orbit rig that follows the watched rider from behind and above.
// A vertical drag tilts it, a strong drag frees it to orbit by hand, the wheel and a pinch zoom
// it, and once the player has let go for a second it springs back behind the rider as soon as
// it points nearly that way; a double tap brings it back at once, or, while it follows, moves
// on to the next camera. The rig object carries the pose; its child "Camera" is the camera
// registered with the camera manager.
class CameraController : public Engine::Component {
    TAVRIN_COMPONENT(CameraController, Engine::Component)
public:
    static void Reflect(Engine::TypeBuilder<CameraController>& t);
    static CameraController* Instance() { return instance.Get(); }

    static constexpr const char* CameraChild = "Camera";
    static constexpr double DoubleTapSeconds = 0.14;
    static constexpr float DoubleTapPixels = 200;
    static constexpr float TouchDragScale = 0.1f;
    static constexpr float SecondaryDragScale = 0.2f;  // a drag during a pinch or middle button
    static constexpr float PinchDistanceRate = -0.25f;
    static constexpr double SpringBackAfter = 1;
    static constexpr float SpringBackDegrees = 15;
    static constexpr float TiltMin = -0.3f, TiltMax = 1.0f;
    static constexpr float MinSensitivity = 0.05f;

    Engine::Handle<Engine::GameObject> lastTarget;
    float x = 0, y = 0;  // orbit yaw and pitch, degrees
    float yMinLimit = -10, yMaxLimit = 90;
    double lastSingleTouchReleased = 0;
    float lastPinchDist = 0;
    float maxInputWeight = 3;
    double lastTouchOrClick = 0;
    bool isPointerOverUI = false;
    bool doubleTapped = false;
    bool customAngle = false;
    bool wasPrimaryMouseButtonDown = false;
    bool mouseOverUIIsButtonDown = false;
    Engine::Handle<Engine::Camera> mainCam;
    int touchCount = 0;
    Engine::Vector2 lastSingleTouchPos;
    float distance = 1, minDistance = 1, maxDistance = 15;
    float sensitivity = 1, smoothing = 5, lockedInPosSmoothing = 10;
    float distanceOffset = 0;
    float scrollSensitivity = 1, pinchSensitivity = 0.3f;
    bool focusToPlayer = true;
    Engine::Vector3 offset;
    Engine::Vector3 offsetForward;  // only y (the tilt) changes

    // The watched rider, else the session's own rider, else none.
    Engine::Handle<Engine::GameObject> target() const;
    Engine::Camera* Camera() const { return mainCam.Get(); }
    float FullDistance() const { return distance + distanceOffset; }
    float PanSensitivityCtl() const;
    float ZoomSensitivityCtl() const;
    // The rig's camera is the one on air.
    bool RigActive() const;

    Engine::Vector3 GetPosition() const;
    Engine::Quaternion GetRotation() const;
    Engine::Vector3 GetLookDirection() const;
    Engine::Vector3 GetLookDirectionNoOffsetFwd() const;
    // Wraps once by 360 beyond -360 or 360, then clamps.
    static float ClampAngle(float angle, float min, float max);
    static float reverseNumber(float num, float min, float max) { return min + max - num; }

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void FixedUpdate() override;
    void LateUpdate() override;

private:
    float SensitivityCtl(float setting) const;
    // Reads the pointer and touches of this frame into the drag; zooms by pinch or middle
    // button; spots a double tap. A drag tilts or frees the rig only while it is `active`.
    Engine::Vector2 ReadDrag(bool active);

    World* world = nullptr;
    CameraManager* cameraManager = nullptr;
    static inline Engine::Handle<CameraController> instance;
};
