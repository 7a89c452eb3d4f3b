/*
 * Resolves a renderer's mesh and bones from scene data and holds its blend-shape weights. Awake
 * settles the mesh first, since BindBones refuses to work without one. Deformation comes in two
 * separate parts: BlendedVertices adds the shape offsets to the mesh's vertices, and SkinMatrices
 * supplies the bones' movement.
 */
#include "engine/Render/SkinnedMeshRenderer.h"

#include "engine/Core/GameObject.h"
#include "engine/Core/HandleCodec.h"
#include "engine/Render/BuiltinMeshes.h"
#include "engine/Render/ModelLibrary.h"

namespace Engine {

void SkinnedMeshRenderer::Reflect(TypeBuilder<SkinnedMeshRenderer>& t) {
    t.Field("builtin", &SkinnedMeshRenderer::builtin);
    t.Field("model", &SkinnedMeshRenderer::model);
    t.Field("modelNode", &SkinnedMeshRenderer::modelNode);
    t.Field("rootBone", &SkinnedMeshRenderer::rootBone);
}

void SkinnedMeshRenderer::Awake() {
    // A mesh that is already set wins over the model, and the model over the built-in one, which
    // also serves when the model yields no mesh.
    if (!sharedMesh && !model.empty())
        sharedMesh = ModelLibrary::SharedMesh(model, modelNode);
    if (!sharedMesh && !builtin.empty())
        sharedMesh = BuiltinMeshes::Shared(builtin);
    BindBones();
}

bool SkinnedMeshRenderer::BindBones() {
    GameObject* root = rootBone.Get();
    if (root == nullptr || model.empty() || !sharedMesh || sharedMesh->boneWeights.empty()) {
        // Clearing the binding makes SkinMatrices return false instead of using bones from an
        // earlier bind.
        bones = BoneBinding{};
        return false;
    }
    // The shader and the CPU skinning pass over bone indices the skin does not have.
    if (!bones.Bind(ModelLibrary::Shared(model), *root)) {
        bones = BoneBinding{};
        return false;
    }
    return true;
}

bool SkinnedMeshRenderer::SkinMatrices(std::vector<Matrix4x4>& out) const {
    return bones.IsBound() && bones.SkinMatrices(*transform, out);
}

Bounds SkinnedMeshRenderer::LocalBounds() const {
    return sharedMesh ? sharedMesh->GetBounds() : localBounds;
}

float SkinnedMeshRenderer::GetBlendShapeWeight(int index) const {
    // The weight list may be empty or shorter than the mesh's shape list, so a shape that was
    // never set reads as 0.
    return index >= 0 && index < static_cast<int>(weights.size())
               ? weights[static_cast<std::size_t>(index)]
               : 0.0f;
}

void SkinnedMeshRenderer::SetBlendShapeWeight(int index, float weight) {
    if (!sharedMesh || index < 0 || index >= sharedMesh->BlendShapeCount())
        return;
    if (weights.size() < static_cast<std::size_t>(sharedMesh->BlendShapeCount()))
        weights.resize(static_cast<std::size_t>(sharedMesh->BlendShapeCount()), 0.0f);
    float& slot = weights[static_cast<std::size_t>(index)];
    // The version rises only when the value differs, so setting the same weight every frame does
    // not look like a change.
    if (slot != weight)
        ++weightsVersion;
    slot = weight;
}

std::vector<Vector3> SkinnedMeshRenderer::BlendedVertices() const {
    if (!sharedMesh)
        return {};
    std::vector<Vector3> out = sharedMesh->vertices;
    for (std::size_t s = 0; s < weights.size() && s < sharedMesh->blendShapes.size(); ++s) {
        // Weights are percentages: at 50 the factor is 0.5, and an offset of 0.2 moves the vertex
        // by 0.1. Several shapes add up.
        const float w = weights[s] / 100.0f;
        const auto& deltas = sharedMesh->blendShapes[s].deltaVertices;
        // A shape whose offsets do not match the vertices one to one is skipped, which also keeps
        // the loop below in range.
        if (w == 0.0f || deltas.size() != out.size())
            continue;
        for (std::size_t v = 0; v < out.size(); ++v)
            out[v] += deltas[v] * w;
    }
    return out;
}

TAVRIN_REGISTER_COMPONENT(SkinnedMeshRenderer);

}  // namespace Engine
