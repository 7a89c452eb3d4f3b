#pragma once

#include <vector>

#include "engine/Core/Handle.h"
#include "engine/Render/BoneBinding.h"
#include "engine/Render/Mesh.h"
#include "engine/Render/Renderer.h"

namespace Engine {

// A deformable mesh: its blend shapes are mixed in by weight (0..100 each), then its vertices
// follow the bones of the model's skin, bound to the objects below `rootBone` (see
// BoneBinding). Other components pose it by writing the bones' local poses and the weights;
// both are read when it is drawn.
class SkinnedMeshRenderer : public Renderer {
    TAVRIN_COMPONENT(SkinnedMeshRenderer, Renderer)
public:
    static void Reflect(TypeBuilder<SkinnedMeshRenderer>& t);

    std::string builtin;  // the fallback when the model's mesh cannot be had
    std::string model;    // a built-in model and the node whose mesh is drawn
    std::string modelNode;
    // The object standing for the top of the model's skeleton; empty draws the rest mesh.
    Handle<GameObject> rootBone;
    std::shared_ptr<Mesh> sharedMesh;

    std::shared_ptr<const Mesh> DrawnMesh() const override { return sharedMesh; }
    Bounds LocalBounds() const override;

    // 0 for an index without a weight; setting an index outside the mesh's shapes is ignored.
    float GetBlendShapeWeight(int index) const;
    void SetBlendShapeWeight(int index, float weight);
    const std::vector<float>& BlendShapeWeights() const { return weights; }
    // Bumped whenever a weight changes value.
    std::uint64_t BlendShapeVersion() const { return weightsVersion; }
    // The mesh's vertices with the weighted shapes added.
    std::vector<Vector3> BlendedVertices() const;

    // Binds the bones of the model's skin below rootBone (done on waking; again after either
    // changes). False when the mesh has no skin or the model or root bone is missing.
    bool BindBones();
    const BoneBinding& Bones() const { return bones; }
    // The bone matrices of this frame's pose (see BoneBinding::SkinMatrices); false when the
    // mesh is drawn as it rests.
    bool SkinMatrices(std::vector<Matrix4x4>& out) const;

protected:
    void Awake() override;

private:
    std::vector<float> weights;
    std::uint64_t weightsVersion = 0;
    BoneBinding bones;
};

}  // namespace Engine
