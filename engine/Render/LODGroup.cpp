/*
 * Picks the level of detail a camera sees from how tall the group's listed renderers stand on
 * screen, and answers whether a renderer belongs to that level. The level number passes from
 * ActiveLevel into ShowsRendererAt, where lods.size() means that nothing shows and the answer is
 * false. Attached renderers count for membership but are left out of the measured size.
 */
#include "engine/Render/LODGroup.h"

#include <algorithm>
#include <cmath>

#include "engine/Core/GameObject.h"
#include "engine/Core/Transform.h"
#include "engine/Render/Camera.h"
#include "engine/Render/Renderer.h"

namespace Engine {

int LODGroup::ActiveLevel(const Camera& camera) const {
    return ActiveLevel(camera, {}, {});
}

int LODGroup::ActiveLevel(const Camera& camera, std::span<const Renderer* const> renderers,
                          std::span<const Bounds> known) const {
    const int count = static_cast<int>(lods.size());
    // A pinned level skips the measuring. With three levels, pinning 5 gives 3, the value for
    // nothing shown.
    if (forcedLevel >= 0)
        return forcedLevel < count ? forcedLevel : count;
    // The group's size is that of everything it shows.
    bool any = false;
    Bounds box;
    for (const auto& lod : lods) {
        for (const auto& renderer : lod.renderers) {
            if (!renderer)
                continue;
            const Renderer* r = renderer.Get();
            // A renderer found in the list takes its bounds from the same position in known; one
            // that is not listed, or lies past the end of a shorter known, is measured here.
            const auto at = std::find(renderers.begin(), renderers.end(), r);
            const Bounds b = at != renderers.end() && at - renderers.begin() <
                                                          static_cast<std::ptrdiff_t>(known.size())
                                 ? known[static_cast<std::size_t>(at - renderers.begin())]
                                 : r->WorldBounds();
            if (!any) {
                box = b;
                any = true;
            } else {
                box.Encapsulate(b);
            }
        }
    }
    if (!any)
        return count;
    const Vector3 size = box.size();
    const float extent = std::max({size.x, size.y, size.z});
    float relativeHeight;
    if (camera.orthographic) {
        // The view is twice orthographicSize tall, so an extent of 2 at size 5 gives 2 / 10 = 0.2.
        relativeHeight = extent / std::max(camera.orthographicSize * 2.0f, 1e-6f);
    } else {
        // The near plane is the least distance used, so a camera at the centre of the box does not
        // divide by nearly nothing.
        const float distance = std::max(Vector3::Distance(camera.transform->Position(), box.center),
                                        camera.nearClipPlane);
        const float halfTan = std::tan(camera.fieldOfView * 0.5f * Mathf::Deg2Rad);
        // At distance 10 and a 60 degree field of view the view is 2 * 10 * 0.577 = 11.5 units
        // tall, so an extent of 2 covers about 0.17 of it.
        relativeHeight = extent / std::max(2.0f * distance * halfTan, 1e-6f);
    }
    relativeHeight *= lodBias;
    for (int i = 0; i < count; ++i) {
        // The first threshold met wins, so the levels must be listed with falling thresholds: with
        // 0.5 and 0.2, a height of 0.3 picks level 1.
        if (relativeHeight >= lods[static_cast<std::size_t>(i)].screenRelativeTransitionHeight)
            return i;
    }
    return count;
}

void LODGroup::Attach(const Handle<Renderer>& renderer, int lastLevel) {
    // Removing an earlier entry before adding keeps one entry for a renderer, so a repeated call
    // replaces its last level.
    std::erase_if(attached, [&](const Attached& a) {
        return !a.renderer || a.renderer.Get() == renderer.Get();
    });
    if (renderer)
        attached.push_back({renderer, lastLevel});
}

bool LODGroup::Contains(const Renderer& renderer) const {
    for (const auto& lod : lods) {
        for (const auto& r : lod.renderers) {
            if (r.Get() == &renderer)
                return true;
        }
    }
    return std::any_of(attached.begin(), attached.end(),
                       [&](const Attached& a) { return a.renderer.Get() == &renderer; });
}

bool LODGroup::ShowsRenderer(const Renderer& renderer, const Camera& camera) const {
    return ShowsRendererAt(renderer, ActiveLevel(camera));
}

bool LODGroup::ShowsRendererAt(const Renderer& renderer, int level) const {
    if (level < 0 || level >= static_cast<int>(lods.size()))
        return false;
    for (const auto& r : lods[static_cast<std::size_t>(level)].renderers) {
        if (r.Get() == &renderer)
            return true;
    }
    return std::any_of(attached.begin(), attached.end(), [&](const Attached& a) {
        // With a lastLevel of 1 the renderer shows at levels 0 and 1 and is gone at 2.
        return a.lastLevel >= level && a.renderer.Get() == &renderer;
    });
}

const LODGroup* LODGroup::Owning(const Renderer& renderer) {
    return renderer.OwningGroup();
}

TAVRIN_REGISTER_COMPONENT(LODGroup);

}  // namespace Engine
