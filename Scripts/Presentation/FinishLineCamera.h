#pragma once

#include "engine/Engine.h"

namespace Engine {
class Camera;
}
class Player;

// A fixed camera at the finish line or on a distance board: it turns and zooms onto the rider
// nearest to the finish once that rider is within distThresholdFocusMeters, stays on a
// finisher for a while, and reports every two seconds whether its view of the rider is clear.
class FinishLineCamera : public Engine::Component {
    TAVRIN_COMPONENT(FinishLineCamera, Engine::Component)
public:
    static void Reflect(Engine::TypeBuilder<FinishLineCamera>& t);

    static constexpr double TargetHold = 8;  // seconds on a target, and on a finisher
    static constexpr double ClearcastEvery = 2;
    static constexpr float ZoomReach = 60;  // world units at which the lens is widest
    static constexpr float MinFov = 2, MaxFov = 60;
    static constexpr float SnapAngle = 35;  // degrees beyond which a new target is snapped
    static constexpr int ClearViewMask = 1 | 1 << 18;  // default layer, riders' bodies

    Engine::Handle<Player> targetPlayer;  // held by handle: a removed rider reads as none
    Engine::Handle<Engine::Camera> camera;
    double lastTargetUpdate = 0, lastClearcast = 0;
    bool targetFinished = false;
    float distThresholdFocusMeters = 50;
    bool IsClearToTargetRoutine = true;

    // The ray from the camera to the target rider meets nothing but that rider.
    bool IsClearToTarget();
    // One physics step: target, lens and aim.
    void Step(float deltaTime);

protected:
    void Start() override;
    void FixedUpdate() override;
    void LateUpdate() override;

private:
    void UpdateTarget();
};
