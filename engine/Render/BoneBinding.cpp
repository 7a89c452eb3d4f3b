/*
 * Ties a model file's joints to scene objects and turns the objects' current poses into one
 * skinning matrix per joint. MakeSkeleton can build the object tree from the file's nodes; Bind
 * matches objects under a root bone to nodes by name and lays out links with parents ahead of
 * children. SkinMatrices needs a successful Bind and relies on that order to pose the links in one
 * pass. The topmost node gets no link: the root bone stands in for it, whatever its name.
 */
#include "engine/Render/BoneBinding.h"

#include <map>
#include <string>

#include "engine/Core/GameObject.h"
#include "engine/Core/Runtime.h"
#include "engine/Core/Transform.h"

namespace Engine {

namespace {

// The local poses from just below `ancestor` down to `t`, multiplied; all of them when
// `ancestor` is not above `t`.
Matrix4x4 ChainBelow(const Transform& t, const Transform* ancestor) {
    Matrix4x4 chain = Matrix4x4::identity;
    // Each ancestor's pose goes on the left, so the product reads outermost first; `t` equal to
    // `ancestor` gives the identity.
    for (const Transform* at = &t; at != nullptr && at != ancestor; at = at->Parent())
        chain = Matrix4x4::TRS(at->LocalPosition(), at->LocalRotation(), at->LocalScale()) * chain;
    return chain;
}

// The matrix from `to`'s local space into `from`'s, through their nearest common ancestor
// rather than the world: riders far from the origin lose no precision, and objects whose
// poses below that ancestor are all the identity get the identity exactly.
Matrix4x4 Relative(const Transform& from, const Transform& to) {
    // Climbs from `to` until it meets `from` or something above it; in separate trees it ends
    // null, and both chains then run to their roots.
    const Transform* common = &to;
    while (common != nullptr && common != &from && !from.IsChildOf(*common))
        common = common->Parent();
    const Matrix4x4 up = ChainBelow(from, common);
    const Matrix4x4 down = ChainBelow(to, common);
    if (up == Matrix4x4::identity)
        return down;
    return Matrix4x4::Inverse(up) * down;
}

Matrix4x4 Pose(const ModelFile::Node& node) {
    return Matrix4x4::TRS(node.localPosition, node.localRotation, node.localScale);
}

// The first object of each name in the tree below `t`, depth first.
void CollectNames(Transform& t, std::map<std::string, Transform*, std::less<>>& names) {
    // `t` itself is not entered, so a node sharing the root bone's name can match only an object
    // below it.
    for (Transform* child : t.Children()) {
        names.emplace(child->gameObject->name, child);
        CollectNames(*child, names);
    }
}

}  // namespace

Handle<GameObject> BoneBinding::MakeSkeleton(const ModelFile& model, Transform& parent) {
    const auto nodeCount = static_cast<int>(model.nodes.size());
    // Climbs from the first joint to the node without a parent; no joints, or an index outside the
    // list, yields an empty handle below.
    int skeletonTop = model.bones.empty() ? -1 : model.bones.front();
    while (skeletonTop >= 0 && skeletonTop < nodeCount &&
           model.nodes[static_cast<std::size_t>(skeletonTop)].parent >= 0)
        skeletonTop = model.nodes[static_cast<std::size_t>(skeletonTop)].parent;
    if (skeletonTop < 0 || skeletonTop >= nodeCount)
        return {};
    Runtime& runtime = Runtime::Current();
    std::vector<Transform*> made(model.nodes.size(), nullptr);
    auto top =
        runtime.CreateObject(model.nodes[static_cast<std::size_t>(skeletonTop)].name, &parent);
    made[static_cast<std::size_t>(skeletonTop)] = &top->transform;
    const auto pose = [](Transform& t, const ModelFile::Node& node) {
        t.SetLocalPosition(node.localPosition);
        t.SetLocalRotation(node.localRotation);
        t.SetLocalScale(node.localScale);
    };
    pose(top->transform, model.nodes[static_cast<std::size_t>(skeletonTop)]);
    // Parents come first in a model's node list.
    for (std::size_t n = 0; n < model.nodes.size(); ++n) {
        const ModelFile::Node& node = model.nodes[n];
        // Only descendants of the top get objects: with parents -1, 0, -1, 2 and top 0, node 1 is
        // made while 2 and 3 are skipped.
        if (node.parent < 0 || made[static_cast<std::size_t>(node.parent)] == nullptr ||
            made[n] != nullptr)
            continue;
        Transform& bone =
            runtime.CreateObject(node.name, made[static_cast<std::size_t>(node.parent)])->transform;
        pose(bone, node);
        made[n] = &bone;
    }
    return top;
}

bool BoneBinding::Bind(std::shared_ptr<const ModelFile> file, GameObject& rootBone) {
    // Dropping the old binding first means a failed call leaves nothing bound, not the earlier
    // model.
    model.reset();
    links.clear();
    if (!file || file->bones.empty())
        return false;
    const auto nodeCount = static_cast<int>(file->nodes.size());
    auto parentOf = [&](int n) { return file->nodes[static_cast<std::size_t>(n)].parent; };
    int skeletonTop = file->bones.front();
    while (skeletonTop >= 0 && skeletonTop < nodeCount && parentOf(skeletonTop) >= 0)
        skeletonTop = parentOf(skeletonTop);
    if (skeletonTop < 0 || skeletonTop >= nodeCount)
        return false;

    // The joints and every node between them and the top.
    std::vector<char> inChain(file->nodes.size(), 0);
    for (int bone : file->bones) {
        for (int n = bone; n >= 0 && n < nodeCount && n != skeletonTop && !inChain[n];
             n = parentOf(n))
            inChain[static_cast<std::size_t>(n)] = 1;
    }
    std::map<std::string, Transform*, std::less<>> names;
    CollectNames(rootBone.transform, names);
    linkOfNode.assign(file->nodes.size(), -1);
    // Ascending node order puts a parent's link before its children's. A direct child of the top
    // gets parent -1, as the top has no link.
    for (int n = 0; n < nodeCount; ++n) {
        if (!inChain[static_cast<std::size_t>(n)])
            continue;
        const ModelFile::Node& node = file->nodes[static_cast<std::size_t>(n)];
        Link link;
        link.node = n;
        // Parents come first in a model's node list.
        link.parent = node.parent >= 0 && node.parent < n ? linkOfNode[node.parent] : -1;
        // A matched object is put back into the file's rest pose; a node with no match keeps an
        // empty handle and stays at rest relative to its parent.
        if (const auto found = names.find(node.name); found != names.end()) {
            Transform& bone = *found->second;
            bone.SetLocalPosition(node.localPosition);
            bone.SetLocalRotation(node.localRotation);
            bone.SetLocalScale(node.localScale);
            link.object = bone.gameObject->Self();
        }
        linkOfNode[static_cast<std::size_t>(n)] = static_cast<int>(links.size());
        links.push_back(std::move(link));
    }
    model = std::move(file);
    root = rootBone.Self();
    top = skeletonTop;
    posed.resize(links.size());
    atRest.resize(links.size());
    return true;
}

// Counts joints whose link has an object. The top node has no link: with joints top, hip and
// spine, and only hip matched, the result is 1.
int BoneBinding::BoundJoints() const {
    int bound = 0;
    for (int bone : model ? model->bones : std::vector<int>{}) {
        const int link = bone >= 0 && bone < static_cast<int>(linkOfNode.size())
                             ? linkOfNode[static_cast<std::size_t>(bone)]
                             : -1;
        bound += link >= 0 && links[static_cast<std::size_t>(link)].object ? 1 : 0;
    }
    return bound;
}

bool BoneBinding::SkinMatrices(const Transform& renderer, std::vector<Matrix4x4>& out) const {
    const GameObject* rootObject = root.Get();
    if (!model || rootObject == nullptr)
        return false;
    const ModelFile::Node& topNode = model->nodes[static_cast<std::size_t>(top)];
    const Matrix4x4 topPose = Pose(topNode);
    // Model space (where the mesh's rest vertices and the bind poses are) to the renderer's:
    // the root bone stands where the top node stands in the model.
    Matrix4x4 placement = Relative(renderer, rootObject->transform);
    // Undoes the top node's own pose, which the links below start from: with the top at x = 2 and
    // the root bone at the renderer's origin, model x = 2 lands on 0.
    if (!(topPose == Matrix4x4::identity))
        placement = placement * Matrix4x4::Inverse(topPose);
    const bool placedAsModel = placement == Matrix4x4::identity;

    for (std::size_t i = 0; i < links.size(); ++i) {
        const Link& link = links[i];
        const ModelFile::Node& node = model->nodes[static_cast<std::size_t>(link.node)];
        Vector3 position = node.localPosition, scale = node.localScale;
        Quaternion rotation = node.localRotation;
        // Only local poses are read, and parents come from the file, so a scene object standing
        // between two bones adds nothing.
        if (const GameObject* bone = link.object.Get()) {
            position = bone->transform.LocalPosition();
            rotation = bone->transform.LocalRotation();
            scale = bone->transform.LocalScale();
        }
        // Rest is inherited: a bone left alone under a moved one still needs its full matrix.
        const bool parentAtRest = link.parent < 0 || atRest[static_cast<std::size_t>(link.parent)];
        atRest[i] = parentAtRest && position == node.localPosition &&
                    rotation == node.localRotation && scale == node.localScale;
        const Matrix4x4& parent =
            link.parent < 0 ? topPose : posed[static_cast<std::size_t>(link.parent)];
        posed[i] = parent * Matrix4x4::TRS(position, rotation, scale);
    }

    out.resize(model->bones.size());
    for (std::size_t b = 0; b < model->bones.size(); ++b) {
        const int node = model->bones[b];
        const int link = node >= 0 && node < static_cast<int>(linkOfNode.size())
                             ? linkOfNode[static_cast<std::size_t>(node)]
                             : -1;
        // An unmoved chain takes the placement alone, without the rounding of posed times bind
        // pose; a joint that is the top node also follows the root bone this way.
        if (link < 0 || atRest[static_cast<std::size_t>(link)]) {
            out[b] = placement;
            continue;
        }
        const Matrix4x4& bind =
            b < model->bindPoses.size() ? model->bindPoses[b] : Matrix4x4::identity;
        // Right to left: the bind pose takes a rest vertex into the joint's space, and the posed
        // link brings it back to model space where the joint now is.
        const Matrix4x4 skin = posed[static_cast<std::size_t>(link)] * bind;
        out[b] = placedAsModel ? skin : placement * skin;
    }
    return true;
}

}  // namespace Engine
