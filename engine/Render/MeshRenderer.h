#pragma once

#include "engine/Render/Renderer.h"

namespace Engine {

// Draws the mesh of the MeshFilter on its object.
class MeshRenderer : public Renderer {
    TAVRIN_COMPONENT(MeshRenderer, Renderer)
public:
    std::shared_ptr<const Mesh> DrawnMesh() const override;
    Bounds LocalBounds() const override;
};

}  // namespace Engine
