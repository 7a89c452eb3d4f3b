#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/Math/Matrix4x4.h"
#include "engine/Math/Quaternion.h"
#include "engine/Math/Vector3.h"

namespace Engine {

class GameObject;

// Position, rotation and scale of an object, local to its parent, and its place in the
// object tree. World values are computed from the chain of parents and kept until a local
// value here or up the chain changes (or the chain itself does), so reading them again costs
// nothing; a kept value is the one computing it afresh would give, to the bit.
// A change of a tree's root (a rider's body moves every step, over a deep tree of bones and
// parts) costs no walk of the tree: the root takes a new stamp, and a value kept below it
// holds only while the root's stamp is the one it was kept under. A change below the root
// drops the kept values of its subtree, stopping where nothing was kept.
class Transform {
public:
    explicit Transform(GameObject& owner) : gameObject(&owner) {}
    ~Transform();
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    GameObject* const gameObject;

    const Vector3& LocalPosition() const { return localPosition; }
    void SetLocalPosition(const Vector3& value) {
        localPosition = value;
        Touched();
    }
    const Quaternion& LocalRotation() const { return localRotation; }
    void SetLocalRotation(const Quaternion& value) {
        localRotation = value;
        Touched();
    }
    const Vector3& LocalScale() const { return localScale; }
    void SetLocalScale(const Vector3& value) {
        localScale = value;
        Touched();
    }
    Vector3 LocalEulerAngles() const { return localRotation.eulerAngles(); }
    void SetLocalEulerAngles(const Vector3& degrees) {
        localRotation = Quaternion::Euler(degrees);
        Touched();
    }

    Vector3 Position() const;
    void SetPosition(const Vector3& world);
    Quaternion Rotation() const;
    void SetRotation(const Quaternion& world);
    Vector3 EulerAngles() const { return Rotation().eulerAngles(); }
    void SetEulerAngles(const Vector3& degrees) { SetRotation(Quaternion::Euler(degrees)); }
    void SetPositionAndRotation(const Vector3& position, const Quaternion& rotation);
    // The world scale, ignoring any skew that rotated, non-uniformly scaled parents make.
    Vector3 LossyScale() const;

    Vector3 Forward() const { return Rotation() * Vector3::forward; }
    Vector3 Right() const { return Rotation() * Vector3::right; }
    Vector3 Up() const { return Rotation() * Vector3::up; }
    void SetForward(const Vector3& direction) { SetRotation(Quaternion::LookRotation(direction)); }

    const Matrix4x4& LocalToWorldMatrix() const;
    Matrix4x4 WorldToLocalMatrix() const;
    Vector3 TransformPoint(const Vector3& local) const;
    Vector3 InverseTransformPoint(const Vector3& world) const;
    Vector3 TransformDirection(const Vector3& local) const { return Rotation() * local; }
    Vector3 InverseTransformDirection(const Vector3& world) const;
    Vector3 TransformVector(const Vector3& local) const;

    void Translate(const Vector3& delta, bool inWorldSpace = false);
    void Rotate(const Vector3& eulerDegrees, bool inWorldSpace = false);
    void LookAt(const Vector3& worldTarget, const Vector3& worldUp = Vector3::up);

    // Tree.
    Transform* Parent() const { return parent; }
    // Re-parents; with worldPositionStays the world pose is kept, else the local one.
    void SetParent(Transform* newParent, bool worldPositionStays = true);
    Transform& Root() { return *root; }
    int ChildCount() const { return static_cast<int>(children.size()); }
    Transform* GetChild(int index) const;
    const std::vector<Transform*>& Children() const { return children; }
    // The descendant at a "/"-separated path of names ("Panel/Message"), active or not.
    Transform* Find(std::string_view path) const;
    bool IsChildOf(const Transform& ancestor) const;
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling();
    // The path of names from the root down to this object, "/"-separated.
    std::string Path() const;

    // While watched, every change of this transform's world pose or scale (its own, an
    // ancestor's, a new parent) puts it once on the runtime's list of moved poses (see
    // Runtime::TakeMovedPoses), so a cache of world poses refreshes only what moved. Watches
    // are counted: each AddPoseWatch is ended by one RemovePoseWatch. The first watch puts
    // the transform on that list.
    void AddPoseWatch();
    void RemovePoseWatch();
    bool PoseWatched() const { return poseWatches > 0; }

private:
    friend class GameObject;
    friend class Runtime;
    void DetachFromParent();
    // Tells the runtime that a pose in the tree changed (its count of pose changes), and drops
    // the kept world values of this subtree.
    void Touched();
    // After a new parent or none: the subtree's kept values go and it learns its new root.
    void ChainChanged();
    // Sets the root of this subtree.
    void SetSubtreeRoot(Transform* newRoot);
    // Drops the kept world values here and below.
    void ForgetWorld();
    // Marks one world value as kept; this transform and its ancestors become kept-from.
    void KeepWorld(std::uint8_t value) const;
    bool Kept(std::uint8_t value) const {
        return (worldKept & value) != 0 && keptStamp == root->rootStamp;
    }
    // Puts every watched transform of this subtree not listed yet on the runtime's list.
    void NoteSubtreeMoved();
    // Adds a count of watched transforms to this one and every ancestor.
    void AddWatchedBelow(int count);

    Vector3 localPosition = Vector3::zero;
    Quaternion localRotation = Quaternion::identity;
    Vector3 localScale = Vector3::one;
    Transform* parent = nullptr;
    // The top of the chain (this one when it has no parent).
    Transform* root = this;
    std::vector<Transform*> children;
    // Watched transforms in this subtree, this one included: a change walks only there.
    int watchedBelow = 0;
    int poseWatches = 0;
    // On the runtime's list of moved poses.
    bool poseListed = false;

    // The kept world values; a bit of worldKept says which are current.
    static constexpr std::uint8_t PositionBit = 1, RotationBit = 2, ScaleBit = 4, MatrixBit = 8;
    mutable Matrix4x4 keptMatrix;
    mutable Vector3 keptPosition;
    mutable Quaternion keptRotation;
    mutable Vector3 keptScale;
    mutable std::uint8_t worldKept = 0;
    // The root's stamp the kept values were computed under; a root's stamp is the runtime's
    // count of pose changes at its own last change, so no two changes share one.
    mutable std::uint64_t keptStamp = 0;
    std::uint64_t rootStamp = 0;
    // Some world value here may be kept; true of every ancestor too whenever it is true here,
    // so dropping a subtree's values stops where this is false.
    mutable bool keptFrom = false;
};

}  // namespace Engine
