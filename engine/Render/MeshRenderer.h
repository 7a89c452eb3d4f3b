#pragma once

#include <memory>
#include <string>

#include "engine/Math/Color.h"
#include "engine/Render/Renderer.h"

namespace Engine {

// Draws the mesh of the MeshFilter on its object.
class MeshRenderer : public Renderer {
    TAVRIN_COMPONENT(MeshRenderer, Renderer)
public:
    // Draws the mesh on the object in one colour, adding the mesh filter and renderer it
    // lacks; the material is named `materialName`.
    static Handle<MeshRenderer> Show(GameObject& object, std::shared_ptr<Mesh> mesh,
                                     const Color& color, std::string materialName);

    std::shared_ptr<const Mesh> DrawnMesh() const override;
    Bounds LocalBounds() const override;
};

}  // namespace Engine
