#pragma once

#include <vector>

#include "engine/Engine.h"
#include "engine/Math/Bounds.h"
#include "engine/Render/Renderer.h"

// Hides a whole road-side object beyond a distance from the active camera, checked every
// 0.4 to 0.9 s (a random rate per object). Renderers under a nested LODObject are left to it.
class LODObject : public Engine::Component {
    TAVRIN_COMPONENT(LODObject, Engine::Component)
public:
    static void Reflect(Engine::TypeBuilder<LODObject>& t);

    float distanceUntilCulled = 100.0f;
    float lodBiasOffset = 0.0f;
    float lodBiasMultiplier = 2.0f;
    bool calculateByBounds = true;
    bool runtimeUpdateBounds = false;
    bool culled = false;
    float distFromCamera = 0.0f;
    float cameraUpdateRate = 0.5f;
    Engine::Bounds bounds{Engine::Vector3::zero, Engine::Vector3::zero};
    std::vector<Engine::Handle<Engine::Renderer>> controlledRenderers;

    float CullDistance() const;
    // The object's box with its renderers and children's boxes.
    static Engine::Bounds BoundsOf(const Engine::GameObject& object);
    // One distance check against the camera; false when there is none.
    bool CheckDistance(const Engine::Vector3& cameraPosition);

protected:
    void Start() override;

private:
    Engine::Routine CheckRoutine();
    void CollectRenderers(Engine::GameObject& object, bool top);
};
