/*
 * Works out animated poses and skinned geometry on the CPU. A pose starts as a copy of the model's
 * rest transforms in three parallel arrays indexed by node; Sample overwrites the entries that a
 * clip's tracks address, ModelMatrices chains them from parent to child, SkinMatrices joins the
 * result with the bind poses, and Skin and SkinNormals apply those matrices per vertex. Sampling
 * another clip on the same pose layers it over the first, because entries without a track keep
 * their value.
 */
#include "engine/Render/ModelPose.h"

#include <algorithm>
#include <cmath>

namespace Engine {

namespace {

// The key pair around `time` and the fraction between them.
std::pair<std::size_t, float> Bracket(const std::vector<float>& times, float time) {
    // With fewer than two keys there is no pair to return, and leaving here also keeps
    // `times.size() - 2` below from wrapping around. The key times must be in ascending order.
    if (times.size() < 2 || time <= times.front())
        return {0, 0.0f};
    if (time >= times.back())
        return {times.size() - 2, 1.0f};
    // The first key later than `time` closes the pair: with keys 0, 1, 3 and time 1.5 it is index
    // 2, so i is 1 and the fraction is (1.5 - 1) / 2 = 0.25. The returns above leave a key on both
    // sides.
    const auto after = std::upper_bound(times.begin(), times.end(), time);
    const std::size_t i = static_cast<std::size_t>(after - times.begin()) - 1;
    const float span = times[i + 1] - times[i];
    return {i, span > 0.0f ? (time - times[i]) / span : 0.0f};
}

}  // namespace

ModelPose ModelPose::Rest(const ModelFile& model) {
    ModelPose pose;
    for (const ModelFile::Node& node : model.nodes) {
        pose.positions.push_back(node.localPosition);
        pose.rotations.push_back(node.localRotation);
        pose.scales.push_back(node.localScale);
    }
    return pose;
}

void ModelPose::Sample(const ModelFile::Clip& clip, float time) {
    // fmod of an infinite or NaN time gives NaN, which would spread into every sampled value.
    if (!std::isfinite(time))
        time = 0.0f;
    // The second fmod brings negative times into range: for length 2 and time -0.5 the steps give
    // -0.5, 1.5, 1.5. A time equal to the length wraps to 0. Without a positive length the wrap is
    // skipped, since fmod by zero is NaN.
    if (clip.length > 0.0f)
        time = std::fmod(std::fmod(time, clip.length) + clip.length, clip.length);
    for (const ModelFile::Track& track : clip.tracks) {
        const auto node = static_cast<std::size_t>(track.node);
        if (track.node < 0 || node >= positions.size())
            continue;
        // SampleTrack fills just one of these two, chosen by the track's path, so the same path
        // decides below which array is written.
        Quaternion rotation;
        Vector3 vector;
        if (!SampleTrack(track, time, rotation, vector))
            continue;
        if (track.path == ModelFile::Track::Path::Rotation)
            rotations[node] = rotation;
        else
            (track.path == ModelFile::Track::Path::Position ? positions : scales)[node] = vector;
    }
}

bool ModelPose::SampleTrack(const ModelFile::Track& track, float time, Quaternion& rotation,
                            Vector3& vector) {
    if (track.times.empty())
        return false;
    const auto [i, t] = Bracket(track.times, time);
    // A track with a single key gets i = j = 0, so both ends of the interpolation are that key.
    const std::size_t j = std::min(i + 1, track.times.size() - 1);
    if (track.path == ModelFile::Track::Path::Rotation) {
        // The value list can be shorter than the key list; as i is never above j, checking j
        // covers both reads.
        if (j >= track.rotations.size())
            return false;
        rotation = Quaternion::Slerp(track.rotations[i], track.rotations[j], t);
        return true;
    }
    if (j >= track.vectors.size())
        return false;
    vector = track.vectors[i] + (track.vectors[j] - track.vectors[i]) * t;
    return true;
}

std::vector<Matrix4x4> ModelPose::ModelMatrices(const ModelFile& model) const {
    std::vector<Matrix4x4> out(model.nodes.size(), Matrix4x4::identity);
    for (std::size_t n = 0; n < model.nodes.size() && n < positions.size(); ++n) {
        const Matrix4x4 local = Matrix4x4::TRS(positions[n], rotations[n], scales[n]);
        const int parent = model.nodes[n].parent;
        // A parent's matrix is finished only when it stands earlier in the list, so a node whose
        // parent index is negative or not below its own is placed as a root.
        out[n] = parent >= 0 && static_cast<std::size_t>(parent) < n
                     ? out[static_cast<std::size_t>(parent)] * local
                     : local;
    }
    return out;
}

std::vector<Matrix4x4> ModelPose::SkinMatrices(const ModelFile& model) const {
    const std::vector<Matrix4x4> world = ModelMatrices(model);
    std::vector<Matrix4x4> out;
    out.reserve(model.bones.size());
    for (std::size_t b = 0; b < model.bones.size(); ++b) {
        const auto node = static_cast<std::size_t>(model.bones[b]);
        const Matrix4x4& bind =
            b < model.bindPoses.size() ? model.bindPoses[b] : Matrix4x4::identity;
        // The bind pose acts first, taking a rest vertex into the bone's space, and the node's
        // matrix then carries it to the posed place. A bone without a valid node still gets an
        // entry, so that vertex bone indices stay aligned.
        out.push_back(node < world.size() ? world[node] * bind : Matrix4x4::identity);
    }
    return out;
}

namespace {

// The vertex's bones' matrices mixed by weight, as the vertex shader mixes them; false when
// the vertex has no weights, only bones the skin lacks, or only bones at the identity.
bool BlendedBone(const Mesh::BoneWeight& w, const std::vector<Matrix4x4>& skinMatrices,
                 Matrix4x4& blend) {
    float total = 0.0f;
    bool moved = false;
    for (std::size_t k = 0; k < 4; ++k) {
        if (w.weight[k] <= 0.0f || w.bone[k] >= skinMatrices.size())
            continue;
        total += w.weight[k];
        moved = moved || !(skinMatrices[w.bone[k]] == Matrix4x4::identity);
    }
    // On false `blend` is left alone and the caller keeps its input exactly, with no rounding from
    // a multiplication by identity.
    if (total <= 0.0f || !moved)
        return false;
    // Callers reuse one matrix for all vertices, so the previous sum has to be cleared.
    blend = Matrix4x4::zero;
    for (std::size_t k = 0; k < 4; ++k) {
        if (w.weight[k] <= 0.0f || w.bone[k] >= skinMatrices.size())
            continue;
        const Matrix4x4& bone = skinMatrices[w.bone[k]];
        for (int i = 0; i < 16; ++i)
            blend.m[i] += bone.m[i] * w.weight[k];
    }
    // Skipped bones leave the weights short of one: 0.5 and 0.25 total 0.75, and the division
    // turns them into 2/3 and 1/3.
    for (float& element : blend.m)
        element /= total;
    return true;
}

}  // namespace

std::vector<Vector3> ModelPose::Skin(const Mesh& mesh, const std::vector<Vector3>& vertices,
                                     const std::vector<Matrix4x4>& skinMatrices) {
    std::vector<Vector3> out = vertices;
    if (mesh.boneWeights.size() != vertices.size())
        return out;
    Matrix4x4 blend;
    for (std::size_t v = 0; v < out.size(); ++v) {
        if (BlendedBone(mesh.boneWeights[v], skinMatrices, blend))
            out[v] = blend.MultiplyPoint3x4(vertices[v]);
    }
    return out;
}

std::vector<Vector3> ModelPose::SkinNormals(const Mesh& mesh,
                                            const std::vector<Matrix4x4>& skinMatrices) {
    std::vector<Vector3> out = mesh.normals;
    if (mesh.boneWeights.size() != out.size())
        return out;
    Matrix4x4 blend;
    for (std::size_t v = 0; v < out.size(); ++v) {
        // A normal is a direction, so it is multiplied as a vector, without the translation that
        // Skin applies to points.
        if (BlendedBone(mesh.boneWeights[v], skinMatrices, blend))
            out[v] = blend.MultiplyVector(out[v]);
    }
    return out;
}

}  // namespace Engine
