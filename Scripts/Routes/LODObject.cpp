/*
 * Shows or hides an object's renderers by comparing its camera distance with a limit scaled by the
 * quality settings. Start measures the box, gathers the renderers and then launches the routine,
 * which on each turn waits, looks up the active camera and runs one check. The culled flag carries
 * the last decision from check to check, so a check touches the renderers only when that decision
 * flips.
 */
#include "Scripts/Routes/LODObject.h"

#include "Scripts/Core/GameRandom.h"
#include "Scripts/Presentation/CameraManager.h"
#include "engine/Render/Camera.h"
#include "engine/Render/Renderer.h"

using Engine::Bounds;
using Engine::Vector3;

void LODObject::Reflect(Engine::TypeBuilder<LODObject>& t) {
    t.Field("distanceUntilCulled", &LODObject::distanceUntilCulled)
        .Field("lodBiasOffset", &LODObject::lodBiasOffset)
        .Field("lodBiasMultiplier", &LODObject::lodBiasMultiplier)
        .Field("calculateByBounds", &LODObject::calculateByBounds)
        .Field("runtimeUpdateBounds", &LODObject::runtimeUpdateBounds);
}

Bounds LODObject::BoundsOf(const Engine::GameObject& object) {
    // The box starts as a point at the object's own position, so the pivot is inside it even
    // without a renderer.
    Bounds box(object.transform.Position(), Vector3::zero);
    if (auto own = object.GetComponent<Engine::Renderer>())
        box.Encapsulate(own->WorldBounds());
    for (const Engine::Transform* child : object.transform.Children()) {
        const Bounds inner = BoundsOf(*child->gameObject);
        // A child with nothing to draw gives a zero-size box; skipping it keeps its bare pivot
        // from stretching the parent's box.
        if (inner.size() != Vector3::zero)
            box.Encapsulate(inner);
    }
    return box;
}

void LODObject::CollectRenderers(Engine::GameObject& object, bool top) {
    // The starting object carries a LODObject itself, so without the flag the walk would end at
    // once with no renderers.
    if (!top && object.GetComponent<LODObject>())
        return;
    for (auto& renderer : object.GetComponents<Engine::Renderer>())
        controlledRenderers.push_back(renderer);
    for (Engine::Transform* child : object.transform.Children())
        CollectRenderers(*child->gameObject, false);
}

void LODObject::Start() {
    cameraUpdateRate = GameRandom::Range(0.4f, 0.9f);
    if (calculateByBounds)
        bounds = BoundsOf(*gameObject);
    controlledRenderers.clear();
    CollectRenderers(*gameObject, true);
    StartRoutine(CheckRoutine());
}

// With the default offset 0, multiplier 2 and distance 100, a quality bias of 1.5 gives 0 + 1.5 *
// 2 * 100 = 300.
float LODObject::CullDistance() const {
    return lodBiasOffset +
           gameObject->Owner().Quality().lodBias * lodBiasMultiplier * distanceUntilCulled;
}

bool LODObject::CheckDistance(const Vector3& cameraPosition) {
    if (calculateByBounds && runtimeUpdateBounds)
        bounds = BoundsOf(*gameObject);
    const Vector3 at = calculateByBounds ? bounds.center : transform->Position();
    distFromCamera = Vector3::Distance(at, cameraPosition);
    // The comparison is strict, so an object exactly at the limit stays visible.
    const bool nowCulled = distFromCamera > CullDistance();
    if (nowCulled != culled) {
        for (const auto& renderer : controlledRenderers)
            if (Engine::Renderer* live = renderer.Get())
                live->SetEnabled(!nowCulled);
        culled = nowCulled;
    }
    return true;
}

Engine::Routine LODObject::CheckRoutine() {
    while (true) {
        // The wait comes first, so the first check runs one interval after Start.
        co_await Engine::WaitForSeconds{cameraUpdateRate};
        const CameraManager* cameras = CameraManager::Instance();
        const Engine::Camera* active = cameras != nullptr ? cameras->activeCamera.Get() : nullptr;
        if (active == nullptr) {
            for (const auto& renderer : controlledRenderers)
                if (Engine::Renderer* live = renderer.Get())
                    live->SetEnabled(true);
            SetEnabled(false);
            co_return;
        }
        CheckDistance(active->transform->Position());
    }
}

TAVRIN_REGISTER_COMPONENT(LODObject);
