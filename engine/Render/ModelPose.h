#pragma once

#include <vector>

#include "engine/Math/Matrix4x4.h"
#include "engine/Math/Quaternion.h"
#include "engine/Math/Vector3.h"
#include "engine/Render/Mesh.h"
#include "engine/Render/ModelFile.h"

namespace Engine {

// The local pose of every node of a model: its rest pose, changed by sampling clips, turned
// into model-space matrices, and the skinned vertices of a mesh in that pose.
struct ModelPose {
    std::vector<Vector3> positions;
    std::vector<Quaternion> rotations;
    std::vector<Vector3> scales;

    static ModelPose Rest(const ModelFile& model);
    // Sets the nodes a clip moves to the clip at `time` seconds (repeating over its length):
    // linear between keys, rotations by the shorter arc. A clip of no length holds its first key.
    void Sample(const ModelFile::Clip& clip, float time);
    // A track's value at `time` seconds (held at its ends): linear between keys, rotations by
    // the shorter arc. False for a track without a value at its keys.
    static bool SampleTrack(const ModelFile::Track& track, float time, Quaternion& rotation,
                            Vector3& vector);
    // Each node's local-to-model matrix (parents come first in a model's node list).
    std::vector<Matrix4x4> ModelMatrices(const ModelFile& model) const;
    // The skin's matrices: model space at rest to model space in this pose, per bone.
    std::vector<Matrix4x4> SkinMatrices(const ModelFile& model) const;
    // A mesh's vertices moved by the skin matrices (blend-shape offsets already added by the
    // caller when it passes `vertices`): each vertex by its bones' matrices mixed by weight,
    // the vertex shader's rule. Vertices without weights, of a bone the skin does not have or
    // whose bones are all at the identity stay exactly where they are.
    static std::vector<Vector3> Skin(const Mesh& mesh, const std::vector<Vector3>& vertices,
                                     const std::vector<Matrix4x4>& skinMatrices);
    // The mesh's normals turned by the same mixed matrices (not normalised, as the shader's).
    static std::vector<Vector3> SkinNormals(const Mesh& mesh,
                                            const std::vector<Matrix4x4>& skinMatrices);
};

}  // namespace Engine
