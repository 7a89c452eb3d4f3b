#include "engine/Render/MeshRenderer.h"

#include "engine/Core/GameObject.h"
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
    renderer->materials = {std::move(material)};
    return renderer;
}

std::shared_ptr<const Mesh> MeshRenderer::DrawnMesh() const {
    auto filter = GetComponent<MeshFilter>();
    return filter ? filter->mesh : nullptr;
}

Bounds MeshRenderer::LocalBounds() const {
    auto mesh = DrawnMesh();
    return mesh ? mesh->GetBounds() : localBounds;
}

TAVRIN_REGISTER_COMPONENT(MeshRenderer);

}  // namespace Engine
