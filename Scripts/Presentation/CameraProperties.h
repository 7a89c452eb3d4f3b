#pragma once

#include "engine/Engine.h"

// Camera tuning carried by a rider or a camera object: how much farther the orbit rig stays
// while this object is its target, and how far the name tags reach while this camera is on air.
class CameraProperties : public Engine::Component {
    TAVRIN_COMPONENT(CameraProperties, Engine::Component)
public:
    static void Reflect(Engine::TypeBuilder<CameraProperties>& t);

    float scalarMult = 1.0f;      // multiplies the name tags' fade distance
    float distanceOffset = 0.0f;  // extra follow distance of the orbit rig, world units
};
