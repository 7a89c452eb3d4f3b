#pragma once

#include "engine/Core/RandomSource.h"
#include "engine/Engine.h"

namespace Engine {
class Camera;
}
class Player;

// The race's television helicopter: it circles `height` above the rider the broadcast is
// about on a circle of `radius`, climbs until a sphere of `colliderSphere` around its hover
// point is clear of terrain and buildings, and carries a long-lens camera that pans from the
// previous rider to the new one along the tuning curve heliCamPanCurve.
class HelicopterTV : public Engine::Component {
    TAVRIN_COMPONENT(HelicopterTV, Engine::Component)
public:
    static void Reflect(Engine::TypeBuilder<HelicopterTV>& t);

    static constexpr int RiderPickMask = 1 << 18;  // riders' bodies
    // The looping clip that works targetZoom out to the group and back in to the rider.
    static constexpr const char* ZoomClip = "HeliCameraZoomLoop";

    Engine::Handle<Engine::Camera> heliCamera;
    float height = 100.0f;
    float radius = 50.0f;
    float targetZoom = 1.5f;  // field of view in degrees
    float moveSpeed = 0.5f;
    float rotateSpeed = 0.25f;
    float cameraZoomSpeed = 0.5f;
    float colliderSphere = 100.0f;
    float donutSpeed = 5.0f;
    int checkUpLayerMask = 0;
    Engine::Vector3 offset;
    Engine::Vector3 colliderOffset;
    float hoverAngle = 0;
    Engine::Handle<Player> lastTarget;
    double lastNewTarget = 0;
    Engine::Vector3 lastPanStart;
    Engine::Vector3 targetPos;
    bool cameraWasEnabled = false;
    bool playerRaycastHandled = false;

    // The session's active rider, else its front rider; none without a session.
    Engine::Handle<Player> TargetPlayer() const;
    // Where the helicopter flies to: the target's position plus the hover and clearance
    // offsets.
    Engine::Vector3 MyPosition() const;
    // A sphere of colliderSphere at MyPosition touches terrain or buildings.
    bool Sphere() const;
    // Raises or lowers the clearance offset to the lowest free height, in whole units.
    void UpdateClearance();
    // Points the camera at the target, panning from the last one.
    void UpdateCamera();
    // Picks the rider under the pointer while the helicopter's camera is on air.
    void PickRider();

protected:
    void Start() override;
    void LateUpdate() override;
    void FixedUpdate() override;

private:
    void UpdateOffset();
    Engine::RandomSource random;
};
