/*
 * Remembers as bit masks which cameras draw a layer and reach a box, repeating the frustum tests
 * only when an input differs.
 */
#include "engine/Render/KeptReach.h"

#include "engine/Math/SameBits.h"

namespace Engine {

bool KeptReach::Refresh(const CameraSight& sight, int layer, const Bounds& world) {
    const auto eyes = sight.Eyes();
    if (eyes.size() > Cameras) {
        kept = false;
        return false;
    }
    // Rebuilt on each call because neither mask nor layer is in the view key; a change that leaves
    // these bits alone keeps the answer.
    std::uint32_t draws = 0;
    bool same = kept && eyes.size() == count && SameBits(world, box);
    for (std::size_t i = 0; i < eyes.size(); ++i) {
        if (eyes[i].DrawsLayer(layer))
            draws |= 1u << i;
        if (same && !SameBits(eyes[i].view->key, keys[i]))
            same = false;
    }
    if (same && draws == drawn)
        return true;
    reached = 0;
    for (std::size_t i = 0; i < eyes.size(); ++i) {
        keys[i] = eyes[i].view->key;
        if ((draws >> i & 1u) != 0 && eyes[i].view->frustum.Intersects(world))
            reached |= 1u << i;
    }
    count = eyes.size();
    drawn = draws;
    box = world;
    kept = true;
    return true;
}

}  // namespace Engine
