#include "engine/Render/MeshRenderer.h"

#include "engine/Core/GameObject.h"
#include "engine/Render/MeshFilter.h"

namespace Engine {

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
