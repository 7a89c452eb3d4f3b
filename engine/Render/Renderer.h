#pragma once

#include <memory>
#include <vector>

#include "engine/Core/Component.h"
#include "engine/Math/Bounds.h"
#include "engine/Render/Material.h"

namespace Engine {

// Something drawn: the headless back end keeps its state, the desktop back end draws it.
// Its bounds are local to its object; the world bounds follow the transform.
class Renderer : public Component {
    TAVRIN_COMPONENT(Renderer, Component)
public:
    static void Reflect(TypeBuilder<Renderer>& t);

    Bounds localBounds{Vector3::zero, Vector3::one};
    // The materials of the renderer's parts, shared with whoever else holds them.
    std::vector<std::shared_ptr<Material>> materials;

    std::shared_ptr<Material> SharedMaterial() const {
        return materials.empty() ? nullptr : materials.front();
    }

    // The axis-aligned box around the local bounds' corners in world space.
    Bounds WorldBounds() const;
};

}  // namespace Engine
