#include "engine/Physics/LayerTrees.h"

#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>

namespace Engine {

namespace {

// The box the broadphase's own tree holds for the object: the ray walk meets exactly the
// objects the broadphase's walk meets. (A shape may report a hit a hair outside its box,
// on a terrain tile's edge, and the broadphase then never asks it: so must this.)
const btDbvtVolume& BroadphaseLeaf(const btCollisionObject& object) {
    return static_cast<const btDbvtProxy*>(object.getBroadphaseHandle())->leaf->volume;
}

// The broadphase's ray walk hands each leaf it meets to this: the library's test of one
// object, skipped once a hit at the ray's origin leaves nothing closer to find.
struct RayLeafTest : btDbvt::ICollide {
    RayLeafTest(const btTransform& fromPose, const btTransform& toPose,
                btCollisionWorld::RayResultCallback& result)
        : from(fromPose), to(toPose), callback(result) {}
    void Process(const btDbvtNode* leaf) override {
        if (callback.m_closestHitFraction == btScalar(0))
            return;
        auto* object = static_cast<btCollisionObject*>(leaf->data);
        if (!callback.needsCollision(object->getBroadphaseHandle()))
            return;
        btCollisionWorld::rayTestSingle(from, to, object, object->getCollisionShape(),
                                        object->getWorldTransform(), callback);
    }
    const btTransform& from;
    const btTransform& to;
    btCollisionWorld::RayResultCallback& callback;
};

}  // namespace

LayerTrees::LayerTrees() = default;
LayerTrees::~LayerTrees() = default;

LayerTrees::Slot* LayerTrees::SlotOf(const btCollisionObject& object) {
    const int index = object.getUserIndex3();
    if (index < 0 || index >= static_cast<int>(slots.size()) || slots[index].leaf == nullptr ||
        slots[index].leaf->data != &object)
        return nullptr;
    return &slots[index];
}

void LayerTrees::Insert(btCollisionObject& object, int layer) {
    if (layer < 0 || layer >= LayerCount || object.getBroadphaseHandle() == nullptr)
        return;
    Remove(object);
    int index;
    if (!freeSlots.empty()) {
        index = freeSlots.back();
        freeSlots.pop_back();
    } else {
        index = static_cast<int>(slots.size());
        slots.emplace_back();
    }
    slots[index] = Slot{trees[layer].insert(BroadphaseLeaf(object), &object), layer, false};
    object.setUserIndex3(index);
    occupied |= 1u << layer;
}

void LayerTrees::Update(btCollisionObject& object) {
    Slot* slot = SlotOf(object);
    if (slot == nullptr || slot->stale)
        return;
    slot->stale = true;
    staleSlots[slot->layer].push_back(object.getUserIndex3());
    staleLayers |= 1u << slot->layer;
}

void LayerTrees::Refresh(unsigned layers) {
    unsigned due = layers & staleLayers;
    for (int layer = 0; due != 0; ++layer, due >>= 1) {
        if ((due & 1u) == 0)
            continue;
        for (const int index : staleSlots[layer]) {
            Slot& slot = slots[index];
            if (!slot.stale)
                continue;
            slot.stale = false;
            // The broadphase widens a moving object's box ahead of it and keeps it while the
            // object stays inside, so most moves change nothing here.
            btDbvtVolume box =
                BroadphaseLeaf(*static_cast<const btCollisionObject*>(slot.leaf->data));
            if (NotEqual(box, slot.leaf->volume))
                trees[slot.layer].update(slot.leaf, box);
        }
        staleSlots[layer].clear();
        staleLayers &= ~(1u << layer);
    }
}

void LayerTrees::Remove(btCollisionObject& object) {
    Slot* slot = SlotOf(object);
    if (slot == nullptr)
        return;
    btDbvt& tree = trees[slot->layer];
    tree.remove(slot->leaf);
    if (tree.m_root == nullptr)
        occupied &= ~(1u << slot->layer);
    *slot = Slot{};
    freeSlots.push_back(object.getUserIndex3());
    object.setUserIndex3(-1);
}

void LayerTrees::RayTest(const btVector3& from, const btVector3& to, int layerMask,
                         btCollisionWorld::RayResultCallback& callback) {
    const unsigned wanted = static_cast<unsigned>(layerMask) & occupied;
    if (wanted == 0)
        return;
    Refresh(wanted);
    // The walk's inputs exactly as the collision world works them out for its broadphase.
    btTransform fromPose, toPose;
    fromPose.setIdentity();
    fromPose.setOrigin(from);
    toPose.setIdentity();
    toPose.setOrigin(to);
    btVector3 direction = to - from;
    direction.normalize();
    btVector3 inverse;
    for (int i = 0; i < 3; ++i)
        inverse[i] =
            direction[i] == btScalar(0) ? btScalar(BT_LARGE_FLOAT) : btScalar(1) / direction[i];
    unsigned signs[3] = {inverse[0] < 0, inverse[1] < 0, inverse[2] < 0};
    const btScalar lambdaMax = direction.dot(to - from);
    const btVector3 noExtent(0, 0, 0);
    RayLeafTest test(fromPose, toPose, callback);
    for (int layer = 0; layer < LayerCount; ++layer) {
        if ((wanted & (1u << layer)) != 0)
            trees[layer].rayTestInternal(trees[layer].m_root, from, to, inverse, signs, lambdaMax,
                                         noExtent, noExtent, stack, test);
    }
}

}  // namespace Engine
