#pragma once

#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>

#include <algorithm>
#include <type_traits>
#include <vector>

class btCollisionObject;

namespace Engine {

// A broad phase for many queries against one set of collision objects that does not change
// between them: the objects' broadphase boxes sorted along one axis, so a query box meets only
// the objects whose extent on that axis overlaps its own. It answers exactly what the
// broadphase tree's box test answers (the same boxes, the same test), in another order.
// Objects longer than LongExtent on the axis (ground, buildings) are tried against every
// query rather than widening every query's window. Inside engine/Physics only.
class AxisSweep {
public:
    static constexpr btScalar LongExtent = 16;

    void Clear();
    // An object of a btDbvtBroadphase, as its box stands now; `tag` is the caller's, handed
    // back with the object.
    void Add(btCollisionObject& object, int tag = -1);
    // Sorts what was added along axis 0 (x), 1 (y) or 2 (z).
    void Sort(int axis);

    // Calls visit(object) or visit(object, tag) for every added object whose broadphase box
    // meets `bounds`.
    template <class Visit>
    void ForEachMeeting(const btDbvtVolume& bounds, Visit&& visit) const {
        auto call = [&visit](const Item& item) {
            if constexpr (std::is_invocable_v<Visit&, btCollisionObject&, int>)
                visit(*item.object, item.tag);
            else
                visit(*item.object);
        };
        for (const Item& item : longItems) {
            if (Intersect(item.box, bounds))
                call(item);
        }
        // An item meeting the bounds starts at most `longest` before them; the slack covers
        // the rounding of the extents.
        const btScalar from = bounds.Mins()[axis] - longest * btScalar(1.001) - btScalar(1e-3);
        const btScalar to = bounds.Maxs()[axis];
        auto it = std::lower_bound(items.begin(), items.end(), from,
                                   [](const Item& item, btScalar at) { return item.min < at; });
        for (; it != items.end() && it->min <= to; ++it) {
            if (Intersect(it->box, bounds))
                call(*it);
        }
    }

private:
    // The box is a copy, so a query's run over the items reads them in a row rather than
    // following each to its broadphase leaf; objects do not move while the sweep is in use.
    struct Item {
        btScalar min = 0;
        btDbvtVolume box;
        btCollisionObject* object = nullptr;
        int tag = -1;
    };
    std::vector<Item> items, longItems;
    // The short items while they are sorted out; kept to spare an allocation per sort.
    std::vector<Item> swept;
    btScalar longest = 0;
    int axis = 0;
};

}  // namespace Engine
