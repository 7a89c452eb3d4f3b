/*
 * Keeps a tree of local positions, rotations and scales, works out world values on demand and
 * keeps them until something above changes. Setting a world value converts it to a local one and
 * calls Touched, which outdates kept values: a root takes a new stamp that covers its whole tree,
 * while another transform clears the flagged part of its subtree. Reparenting also updates root
 * pointers and watch counts. Watched transforms that move are reported to the owning Runtime.
 */
#include "engine/Core/Transform.h"

#include <algorithm>
#include <stdexcept>

#include "engine/Core/GameObject.h"
#include "engine/Core/Runtime.h"

namespace Engine {

Vector3 Transform::Position() const {
    if (parent == nullptr)
        return localPosition;
    if (!Kept(PositionBit)) {
        keptPosition = parent->TransformPoint(localPosition);
        KeepWorld(PositionBit);
    }
    return keptPosition;
}

void Transform::SetPosition(const Vector3& world) {
    localPosition = parent == nullptr ? world : parent->InverseTransformPoint(world);
    Touched();
}

Quaternion Transform::Rotation() const {
    if (parent == nullptr)
        return localRotation;
    if (!Kept(RotationBit)) {
        keptRotation = parent->Rotation() * localRotation;
        KeepWorld(RotationBit);
    }
    return keptRotation;
}

void Transform::SetRotation(const Quaternion& world) {
    // World is parent times local, so local is the parent's inverse times world.
    localRotation = parent == nullptr ? world : Quaternion::Inverse(parent->Rotation()) * world;
    Touched();
}

void Transform::SetPositionAndRotation(const Vector3& position, const Quaternion& rotation) {
    SetPosition(position);
    SetRotation(rotation);
}

Vector3 Transform::LossyScale() const {
    if (parent == nullptr)
        return localScale;
    if (!Kept(ScaleBit)) {
        // Scales multiply axis by axis, so the shear of a rotated child under an uneven parent
        // scale is left out; the matrix does include it.
        keptScale = Vector3::Scale(parent->LossyScale(), localScale);
        KeepWorld(ScaleBit);
    }
    return keptScale;
}

// The reference points at the kept matrix, which a later call can overwrite after a change, so
// copy it to hold on to a value.
const Matrix4x4& Transform::LocalToWorldMatrix() const {
    if (!Kept(MatrixBit)) {
        const Matrix4x4 local = Matrix4x4::TRS(localPosition, localRotation, localScale);
        keptMatrix = parent == nullptr ? local : parent->LocalToWorldMatrix() * local;
        KeepWorld(MatrixBit);
    }
    return keptMatrix;
}

Matrix4x4 Transform::WorldToLocalMatrix() const {
    return Matrix4x4::Inverse(LocalToWorldMatrix());
}

Vector3 Transform::TransformPoint(const Vector3& local) const {
    // Scale, then rotation, then offset, repeated one level up at a time until the root.
    Vector3 p = localRotation * Vector3::Scale(localScale, local) + localPosition;
    return parent == nullptr ? p : parent->TransformPoint(p);
}

Vector3 Transform::InverseTransformPoint(const Vector3& world) const {
    Vector3 inParent = parent == nullptr ? world : parent->InverseTransformPoint(world);
    Vector3 unrotated = Quaternion::Inverse(localRotation) * (inParent - localPosition);
    // Undoes the steps of TransformPoint in reverse. On an unrotated root at x 1 with scale 2,
    // world x 7 gives (7 - 1) / 2 = 3; an axis with zero scale cannot be undone and gives 0.
    auto safeDiv = [](float v, float s) { return s == 0.0f ? 0.0f : v / s; };
    return Vector3(safeDiv(unrotated.x, localScale.x), safeDiv(unrotated.y, localScale.y),
                   safeDiv(unrotated.z, localScale.z));
}

Vector3 Transform::InverseTransformDirection(const Vector3& world) const {
    return Quaternion::Inverse(Rotation()) * world;
}

Vector3 Transform::TransformVector(const Vector3& local) const {
    Vector3 v = localRotation * Vector3::Scale(localScale, local);
    return parent == nullptr ? v : parent->TransformVector(v);
}

void Transform::Translate(const Vector3& delta, bool inWorldSpace) {
    if (inWorldSpace) {
        SetPosition(Position() + delta);
    } else {
        SetPosition(Position() + TransformDirection(delta));
    }
}

void Transform::Rotate(const Vector3& eulerDegrees, bool inWorldSpace) {
    // A world turn multiplies from the left, a local one from the right; swapping them would turn
    // about the wrong axes.
    Quaternion turn = Quaternion::Euler(eulerDegrees);
    if (inWorldSpace) {
        SetRotation(turn * Rotation());
    } else {
        localRotation = localRotation * turn;
        Touched();
    }
}

void Transform::LookAt(const Vector3& worldTarget, const Vector3& worldUp) {
    Vector3 direction = worldTarget - Position();
    // A target at the transform's own position gives no direction, so the rotation stays as it is.
    if (direction.SqrMagnitude() > 0.0f) {
        SetRotation(Quaternion::LookRotation(direction, worldUp));
    }
}

void Transform::DetachFromParent() {
    if (parent != nullptr) {
        std::erase(parent->children, this);
        // The old ancestors' counts include this subtree's watches, so they are taken off while
        // the parent link still exists.
        if (watchedBelow != 0)
            parent->AddWatchedBelow(-watchedBelow);
        parent = nullptr;
        gameObject->Owner().NoteTreeChanged();
        ChainChanged();
        Touched();
    }
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
    if (newParent == parent)
        return;
    // Without this check a cycle could form, and the walks up and down the tree would not end.
    if (newParent == this || (newParent != nullptr && newParent->IsChildOf(*this))) {
        throw std::invalid_argument("an object cannot become a child of itself or its descendant");
    }
    // World values are read before detaching, because afterwards the old parent chain is gone.
    Vector3 worldPosition = Position();
    Quaternion worldRotation = Rotation();
    Vector3 worldScale = LossyScale();
    DetachFromParent();
    parent = newParent;
    if (parent != nullptr) {
        parent->children.push_back(this);
        if (watchedBelow != 0)
            parent->AddWatchedBelow(watchedBelow);
        gameObject->Owner().NoteTreeChanged();
    }
    ChainChanged();
    Touched();
    if (worldPositionStays) {
        SetPosition(worldPosition);
        SetRotation(worldRotation);
        Vector3 parentScale = parent == nullptr ? Vector3::one : parent->LossyScale();
        // World scale 6 under a parent scale of 2 becomes local 3. Under a parent scale of 0 no
        // local value can restore it, so 6 itself is stored.
        auto safeDiv = [](float v, float s) { return s == 0.0f ? v : v / s; };
        localScale =
            Vector3(safeDiv(worldScale.x, parentScale.x), safeDiv(worldScale.y, parentScale.y),
                    safeDiv(worldScale.z, parentScale.z));
        Touched();
    }
    gameObject->OnParentChanged();
}

Transform::~Transform() {
    if (poseListed)
        gameObject->Owner().ForgetMovedPose(*this);
}

void Transform::Touched() {
    Runtime& owner = gameObject->Owner();
    owner.NoteTransformChanged();
    // Descendants compare their kept stamp with the root's, so moving a root needs no walk through
    // its tree.
    if (parent == nullptr)
        rootStamp = owner.TransformChanges();
    else
        ForgetWorld();
    if (watchedBelow != 0)
        NoteSubtreeMoved();
}

void Transform::ChainChanged() {
    // Clears kept values outright, since a stamp taken from the old root says nothing about the
    // new one.
    ForgetWorld();
    SetSubtreeRoot(parent == nullptr ? this : parent->root);
}

void Transform::SetSubtreeRoot(Transform* newRoot) {
    root = newRoot;
    for (Transform* child : children)
        child->SetSubtreeRoot(newRoot);
}

void Transform::ForgetWorld() {
    // A flagged transform has flagged ancestors, so an unflagged one has nothing kept below it and
    // the walk can stop here.
    if (!keptFrom)
        return;
    keptFrom = false;
    worldKept = 0;
    for (Transform* child : children)
        child->ForgetWorld();
}

void Transform::KeepWorld(std::uint8_t value) const {
    // Values kept under an older stamp of the root are stale: they go as this one is kept.
    if (keptStamp != root->rootStamp) {
        keptStamp = root->rootStamp;
        worldKept = 0;
    }
    worldKept |= value;
    // Flags the chain upwards until a flagged ancestor, so that a later ForgetWorld from above
    // reaches this transform.
    for (const Transform* t = this; t != nullptr && !t->keptFrom; t = t->parent)
        t->keptFrom = true;
}

void Transform::NoteSubtreeMoved() {
    // poseListed keeps a transform from being listed again while it is still on the list.
    if (poseWatches > 0 && !poseListed) {
        poseListed = true;
        gameObject->Owner().NoteMovedPose(*this);
    }
    for (Transform* child : children) {
        if (child->watchedBelow != 0)
            child->NoteSubtreeMoved();
    }
}

// Each watchedBelow counts the watched transforms in its subtree, itself included, so
// NoteSubtreeMoved can skip branches with none.
void Transform::AddWatchedBelow(int count) {
    for (Transform* t = this; t != nullptr; t = t->parent)
        t->watchedBelow += count;
}

void Transform::AddPoseWatch() {
    // Several watches on one transform count once in the ancestors; only the first goes on.
    if (poseWatches++ > 0)
        return;
    AddWatchedBelow(1);
    // Listed at once, so a new watcher gets the current pose without waiting for a move.
    poseListed = true;
    gameObject->Owner().NoteMovedPose(*this);
}

void Transform::RemovePoseWatch() {
    // Only the last removal changes the counts, and a removal without a watch does nothing.
    if (poseWatches == 0 || --poseWatches > 0)
        return;
    AddWatchedBelow(-1);
    if (poseListed)
        gameObject->Owner().ForgetMovedPose(*this);
}

Transform* Transform::GetChild(int index) const {
    if (index < 0 || index >= ChildCount()) {
        throw std::out_of_range("child index out of range");
    }
    return children[static_cast<std::size_t>(index)];
}

// Follows child names down from this transform: "Arm/Hand" looks for "Arm", then for "Hand" below
// it. The first child of a name wins, empty segments are skipped, and an empty path gives this
// transform itself.
Transform* Transform::Find(std::string_view path) const {
    const Transform* current = this;
    while (!path.empty()) {
        std::size_t slash = path.find('/');
        std::string_view segment = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        if (segment.empty())
            continue;
        const Transform* next = nullptr;
        for (const Transform* child : current->children) {
            if (child->gameObject->name == segment) {
                next = child;
                break;
            }
        }
        if (next == nullptr)
            return nullptr;
        current = next;
    }
    return const_cast<Transform*>(current);
}

bool Transform::IsChildOf(const Transform& ancestor) const {
    for (const Transform* t = this; t != nullptr; t = t->parent) {
        if (t == &ancestor)
            return true;
    }
    return false;
}

int Transform::GetSiblingIndex() const {
    if (parent == nullptr)
        return 0;
    auto it = std::find(parent->children.begin(), parent->children.end(), this);
    return static_cast<int>(it - parent->children.begin());
}

void Transform::SetSiblingIndex(int index) {
    if (parent == nullptr)
        return;
    auto& siblings = parent->children;
    std::erase(siblings, this);
    // The index counts positions with this child already taken out. Moving A in A, B, C to 5
    // leaves B, C, clamps to 2 and gives B, C, A.
    index = std::clamp(index, 0, static_cast<int>(siblings.size()));
    siblings.insert(siblings.begin() + index, this);
}

void Transform::SetAsLastSibling() {
    if (parent == nullptr)
        return;
    // One past the last valid index; SetSiblingIndex clamps it to the end.
    SetSiblingIndex(static_cast<int>(parent->children.size()));
}

// Starts with the root's name, whereas Find expects a path that begins below the transform it is
// called on.
std::string Transform::Path() const {
    std::string path = gameObject->name;
    for (const Transform* t = parent; t != nullptr; t = t->parent) {
        path = t->gameObject->name + "/" + path;
    }
    return path;
}

}  // namespace Engine
