#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/Math/Color.h"
#include "engine/Render/Renderer.h"

namespace Engine {

class MeshFilter;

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

private:
    // The object's mesh filter, looked for again only when the object tree changes.
    const MeshFilter* Filter() const;
    mutable Handle<MeshFilter> filter;
    mutable std::uint64_t filterAt = 0;  // the count of tree changes it was found at, plus 1
    mutable bool filterFound = false;
};

}  // namespace Engine
