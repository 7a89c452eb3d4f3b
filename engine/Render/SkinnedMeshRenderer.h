#pragma once

#include <vector>

#include "engine/Render/Mesh.h"
#include "engine/Render/Renderer.h"

namespace Engine {

// A deformable mesh: its blend shapes are mixed in by weight (0..100 each) before drawing.
class SkinnedMeshRenderer : public Renderer {
    TAVRIN_COMPONENT(SkinnedMeshRenderer, Renderer)
public:
    static void Reflect(TypeBuilder<SkinnedMeshRenderer>& t);

    std::string builtin;  // the fallback when the model's mesh cannot be had
    std::string model;    // a built-in model and the node whose mesh is drawn
    std::string modelNode;
    std::shared_ptr<Mesh> sharedMesh;

    std::shared_ptr<const Mesh> DrawnMesh() const override { return sharedMesh; }
    Bounds LocalBounds() const override;

    // 0 for an index without a weight; setting an index outside the mesh's shapes is ignored.
    float GetBlendShapeWeight(int index) const;
    void SetBlendShapeWeight(int index, float weight);
    const std::vector<float>& BlendShapeWeights() const { return weights; }
    // The mesh's vertices with the weighted shapes added.
    std::vector<Vector3> BlendedVertices() const;

protected:
    void Awake() override;

private:
    std::vector<float> weights;
};

}  // namespace Engine
