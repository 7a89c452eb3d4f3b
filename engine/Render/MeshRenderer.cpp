/*
 * Ties a renderer to the mesh filter on its object. Show sets up both components, while DrawnMesh
 * and LocalBounds go through Filter, which keeps its find until the owner's count of tree changes
 * moves.
 */
#include "engine/Render/MeshRenderer.h"

#include "engine/Core/GameObject.h"
#include "engine/Core/Runtime.h"
#include "engine/Render/Material.h"
#include "engine/Render/MeshFilter.h"

namespace Engine {

Handle<MeshRenderer> MeshRenderer::Show(GameObject& object, std::shared_ptr<Mesh> mesh,
                                        const Color& color, std::string materialName) {
    auto filter = object.GetComponent<MeshFilter>();
    if (!filter)
        filter = object.AddComponent<MeshFilter>();
    filter->mesh = std::move(mesh);
    auto renderer = object.GetComponent<MeshRenderer>();
    if (!renderer)
        renderer = object.AddComponent<MeshRenderer>();
    auto material = std::make_shared<Material>(std::move(materialName));
    material->color = color;
    // Replaces the whole list with one new material, so the colour set here reaches no other
    // renderer.
    renderer->materials = {std::move(material)};
    return renderer;
}

const MeshFilter* MeshRenderer::Filter() const {
    // Components coming and going count as changes of the tree.
    const std::uint64_t shape = gameObject->Owner().TreeChanges() + 1;
    const MeshFilter* kept = filter.Get();
    // A kept filter destroyed before the tree counts its going: look again.
    if (shape != filterAt || (kept == nullptr && filterFound)) {
        // Finding nothing is remembered too: filterFound stays false, and the empty handle starts
        // no new search until the count moves. The 1 added to the count keeps the initial filterAt
        // of 0 from matching a count of 0.
        filter = GetComponent<MeshFilter>();
        filterFound = static_cast<bool>(filter);
        filterAt = shape;
        kept = filter.Get();
    }
    return kept;
}

std::shared_ptr<const Mesh> MeshRenderer::DrawnMesh() const {
    const MeshFilter* found = Filter();
    return found != nullptr ? found->mesh : nullptr;
}

Bounds MeshRenderer::LocalBounds() const {
    const MeshFilter* found = Filter();
    return found != nullptr && found->mesh ? found->mesh->GetBounds() : localBounds;
}

TAVRIN_REGISTER_COMPONENT(MeshRenderer);

}  // namespace Engine
