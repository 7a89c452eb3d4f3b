#pragma once

#include <memory>
#include <vector>

#include "engine/Core/Handle.h"
#include "engine/Math/Matrix4x4.h"
#include "engine/Render/ModelFile.h"

namespace Engine {

class GameObject;
class Transform;

// The bones of a model's skin bound to objects of a scene: each joint (and each node between
// a joint and the top of the skeleton) is the object of its name below the root bone, which
// stands for the skeleton's top node. The bones' local poses are read at draw time and
// chained along the model's own tree, so a bone tree that differs from the model's (an extra
// object between two joints) still skins as the model says; a joint with no object keeps
// its rest pose under its parent.
class BoneBinding {
public:
    // A skeleton of objects under `parent` shaped as the model's tree below its skeleton's top
    // (the object returned, named as that node), every object at its node's rest pose; empty
    // when the model has no skin.
    static Handle<GameObject> MakeSkeleton(const ModelFile& model, Transform& parent);

    // Binds the model's skin below `rootBone` and puts every bound bone at its rest pose, the
    // pose the clips start from. False (and nothing bound) when the model has no skin.
    bool Bind(std::shared_ptr<const ModelFile> model, GameObject& rootBone);
    bool IsBound() const { return model != nullptr; }
    std::size_t BoneCount() const { return model ? model->bones.size() : 0; }
    // Joints found as objects.
    int BoundJoints() const;

    // Per bone, the matrix from the mesh's rest vertices (local to `renderer`) to the posed
    // ones, in the same space. A bone whose chain is at rest gets the identity exactly.
    // False when nothing is bound or the root bone is gone.
    bool SkinMatrices(const Transform& renderer, std::vector<Matrix4x4>& out) const;

private:
    struct Link {
        int node = -1;    // in the model
        int parent = -1;  // index into links, -1 under the top node
        Handle<GameObject> object;
    };

    std::shared_ptr<const ModelFile> model;
    Handle<GameObject> root;
    int top = -1;
    std::vector<Link> links;      // parents first
    std::vector<int> linkOfNode;  // per model node, its link or -1
    mutable std::vector<Matrix4x4> posed;
    mutable std::vector<char> atRest;
};

}  // namespace Engine
