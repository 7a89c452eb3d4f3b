/*
 * Prepares the item lists that ForEachMeeting searches. The order is Clear, Add for the objects,
 * then Sort before a query: Add leaves an item's start at 0, and Sort fills it in for the chosen
 * axis together with the longest short extent.
 */
#include "engine/Physics/AxisSweep.h"

#include <btBulletCollisionCommon.h>

namespace Engine {

void AxisSweep::Clear() {
    items.clear();
    longItems.clear();
    longest = 0;
}

void AxisSweep::Add(btCollisionObject& object, int tag) {
    const auto* proxy = static_cast<const btDbvtProxy*>(object.getBroadphaseHandle());
    if (proxy == nullptr || proxy->leaf == nullptr)
        return;
    items.push_back(Item{0, proxy->leaf->volume, &object, tag});
}

void AxisSweep::Sort(int sortAxis) {
    axis = sortAxis;
    // Long objects move to their own list; the rest are sorted by where they start.
    swept.clear();
    for (Item& item : items) {
        const btScalar min = item.box.Mins()[axis];
        const btScalar extent = item.box.Maxs()[axis] - min;
        // Negated so that a NaN extent also goes to the long list instead of upsetting the sort;
        // exactly 16 stays short.
        if (!(extent <= LongExtent)) {
            longItems.push_back(item);
            continue;
        }
        item.min = min;
        longest = std::max(longest, extent);
        swept.push_back(item);
    }
    items.swap(swept);
    std::sort(items.begin(), items.end(),
              [](const Item& a, const Item& b) { return a.min < b.min; });
}

}  // namespace Engine
