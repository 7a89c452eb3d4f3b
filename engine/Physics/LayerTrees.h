#pragma once

#include <BulletCollision/BroadphaseCollision/btDbvt.h>
#include <BulletCollision/CollisionDispatch/btCollisionWorld.h>

#include <array>
#include <vector>

class btCollisionObject;

namespace Engine {

// The objects of a collision world with a btDbvtBroadphase again, in one box tree per
// layer, so that a ray asking for a few layers (the road under a wheel) walks only their
// objects rather than every rider's shapes. Each object is kept with the very box the
// broadphase's tree holds for it, so a ray meets the objects the broadphase's walk would
// meet, and each is tested by the library's own single-object ray test. The closest fraction
// is the smallest over the same objects, so the point and the distance are the library's to
// the bit; only two objects hit at exactly the same fraction could be reported the other way
// round (the walk's order differs). A moved object's tree is brought up to date only when a
// ray asks for its layer: the riders' own layers, which no road ray asks for, cost nothing
// while they ride. Inside engine/Physics only.
class LayerTrees {
public:
    static constexpr int LayerCount = 32;

    LayerTrees();
    ~LayerTrees();
    LayerTrees(const LayerTrees&) = delete;
    LayerTrees& operator=(const LayerTrees&) = delete;

    // An object just added to the collision world on this layer (one outside 0..31 is on
    // no tree, as no mask can ask for it).
    void Insert(btCollisionObject& object, int layer);
    // An object whose broadphase box was just brought up to date (its tree's box may not
    // have changed): its tree takes the box before the next ray that asks for its layer.
    void Update(btCollisionObject& object);
    // An object about to leave the collision world.
    void Remove(btCollisionObject& object);

    // What btCollisionWorld::rayTest would report to `callback` for the ray from `from` to
    // `to`, walking only the trees of the layers in `layerMask`.
    void RayTest(const btVector3& from, const btVector3& to, int layerMask,
                 btCollisionWorld::RayResultCallback& callback);

private:
    // Where an object stands: its leaf and its tree, by a slot number kept on the object.
    struct Slot {
        btDbvtNode* leaf = nullptr;
        int layer = -1;
        // Updated since its tree last took its box: its number is among its layer's stale.
        bool stale = false;
    };
    Slot* SlotOf(const btCollisionObject& object);
    // Gives the trees of these layers the boxes of their stale objects.
    void Refresh(unsigned layers);

    std::array<btDbvt, LayerCount> trees;
    std::vector<Slot> slots;
    std::vector<int> freeSlots;
    // The layers whose trees hold an object.
    unsigned occupied = 0;
    // By layer, the slots updated since their tree last took their boxes (a slot freed and
    // taken again since may be among them: it is then no longer marked stale, or on another
    // layer's list as well), and the layers with any.
    std::array<std::vector<int>, LayerCount> staleSlots;
    unsigned staleLayers = 0;
    btAlignedObjectArray<const btDbvtNode*> stack;
};

}  // namespace Engine
