#pragma once

#include "engine/Engine.h"

class CameraController;

// Keeps the orbit rig out of terrain and walls: each frame, once the rig has moved, a line from
// the rider's heart to the rig that meets something on `collisionLayers` pulls the rig back to
// `collisionBuffer` short of the hit, on the rider's side.
class CameraCollision : public Engine::Component {
    TAVRIN_COMPONENT(CameraCollision, Engine::Component)
public:
    static void Reflect(Engine::TypeBuilder<CameraCollision>& t);

    Engine::Handle<CameraController> cameraController;
    int collisionLayers = 0;
    float collisionBuffer = 1.0f;

    // Where the rig may stand when it wants to be at `wanted` looking at `heart`.
    Engine::Vector3 Resolve(const Engine::Vector3& heart, const Engine::Vector3& wanted) const;

protected:
    void Awake() override;
    void LateUpdate() override;
};
