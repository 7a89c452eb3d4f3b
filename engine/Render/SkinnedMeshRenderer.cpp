#include "engine/Render/SkinnedMeshRenderer.h"

#include "engine/Core/GameObject.h"
#include "engine/Render/BuiltinMeshes.h"
#include "engine/Render/ModelLibrary.h"

namespace Engine {

void SkinnedMeshRenderer::Reflect(TypeBuilder<SkinnedMeshRenderer>& t) {
    t.Field("builtin", &SkinnedMeshRenderer::builtin);
    t.Field("model", &SkinnedMeshRenderer::model);
    t.Field("modelNode", &SkinnedMeshRenderer::modelNode);
}

void SkinnedMeshRenderer::Awake() {
    if (!sharedMesh && !model.empty())
        sharedMesh = ModelLibrary::SharedMesh(model, modelNode);
    if (!sharedMesh && !builtin.empty())
        sharedMesh = BuiltinMeshes::Shared(builtin);
}

Bounds SkinnedMeshRenderer::LocalBounds() const {
    return sharedMesh ? sharedMesh->GetBounds() : localBounds;
}

float SkinnedMeshRenderer::GetBlendShapeWeight(int index) const {
    return index >= 0 && index < static_cast<int>(weights.size())
               ? weights[static_cast<std::size_t>(index)]
               : 0.0f;
}

void SkinnedMeshRenderer::SetBlendShapeWeight(int index, float weight) {
    if (!sharedMesh || index < 0 || index >= sharedMesh->BlendShapeCount())
        return;
    if (weights.size() < static_cast<std::size_t>(sharedMesh->BlendShapeCount()))
        weights.resize(static_cast<std::size_t>(sharedMesh->BlendShapeCount()), 0.0f);
    weights[static_cast<std::size_t>(index)] = weight;
}

std::vector<Vector3> SkinnedMeshRenderer::BlendedVertices() const {
    if (!sharedMesh)
        return {};
    std::vector<Vector3> out = sharedMesh->vertices;
    for (std::size_t s = 0; s < weights.size() && s < sharedMesh->blendShapes.size(); ++s) {
        const float w = weights[s] / 100.0f;
        const auto& deltas = sharedMesh->blendShapes[s].deltaVertices;
        if (w == 0.0f || deltas.size() != out.size())
            continue;
        for (std::size_t v = 0; v < out.size(); ++v)
            out[v] += deltas[v] * w;
    }
    return out;
}

TAVRIN_REGISTER_COMPONENT(SkinnedMeshRenderer);

}  // namespace Engine
