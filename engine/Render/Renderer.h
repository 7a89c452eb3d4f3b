#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "engine/Core/Component.h"
#include "engine/Core/Handle.h"
#include "engine/Math/Bounds.h"
#include "engine/Math/Matrix4x4.h"
#include "engine/Render/Material.h"

namespace Engine {

class Camera;
class CameraSight;
class LODGroup;
class Mesh;
struct Frustum;

// Something drawn: the headless back end keeps its state, the desktop back end draws it.
// Its bounds are local to its object; the world bounds follow the transform.
//
// Visibility is decided the same way headless and in the window: a live renderer is visible
// when a live camera draws its object's layer, the camera's frustum reaches its world bounds,
// and, inside a level-of-detail group, its level is the one the group shows to that camera.
class Renderer : public Component {
    TAVRIN_COMPONENT(Renderer, Component)
public:
    static void Reflect(TypeBuilder<Renderer>& t);

    Bounds localBounds{Vector3::zero, Vector3::one};
    // The materials of the renderer's parts, shared with whoever else holds them; part i of
    // the mesh is drawn with material i (the last one serves any parts beyond the list).
    std::vector<std::shared_ptr<Material>> materials;

    std::shared_ptr<Material> SharedMaterial() const {
        return materials.empty() ? nullptr : materials.front();
    }
    // The first material made this renderer's own (cloned once when it is still shared).
    std::shared_ptr<Material> OwnMaterial();

    // The mesh drawn, or nullptr for a renderer that only has bounds.
    virtual std::shared_ptr<const Mesh> DrawnMesh() const { return nullptr; }
    // The local bounds in use: the mesh's when there is one, else localBounds.
    virtual Bounds LocalBounds() const { return localBounds; }
    // The axis-aligned box around the local bounds' corners in world space; kept until the
    // world matrix or the local bounds change.
    const Bounds& WorldBounds() const;

    bool IsVisibleFrom(const Camera& camera) const;
    // The same with the camera's frustum worked out once by the caller.
    bool IsVisibleFrom(const Camera& camera, const Frustum& frustum) const;
    // Whether any live camera shows it.
    bool IsVisible() const;
    // Whether any of the renderers (null ones left out) is visible: the same answer as asking
    // each, with each level-of-detail group's level worked out once for all of them.
    static bool AnyVisible(std::span<const Renderer* const> renderers);
    // The live level-of-detail group on this object or above it that lists this renderer, or
    // nullptr; the groups up the chain are gathered again only when the object tree changes.
    const LODGroup* OwningGroup() const;
    // The live renderers of every kind, in the order of their objects' creation (those of one
    // object in the order they went live); none queued for destruction.
    static void Live(std::vector<Renderer*>& out);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    // AnyVisible over at most a few renderers, with the cameras gathered by the caller.
    static bool AnyVisibleFrom(const CameraSight& sight,
                               std::span<const Renderer* const> renderers);

    bool ownsFirstMaterial = false;
    // What the kept world bounds were made from, compared bit for bit.
    struct BoundsKey {
        Matrix4x4 toWorld;
        Bounds local;
    };
    mutable BoundsKey boundsKey{};
    mutable Bounds keptWorldBounds{};
    mutable bool boundsKept = false;
    // Every group on the chain up from this object, nearest first, as of a count of tree
    // changes (0: not gathered).
    mutable std::vector<Handle<LODGroup>> chainGroups;
    mutable std::uint64_t chainGroupsAt = 0;
};

}  // namespace Engine
