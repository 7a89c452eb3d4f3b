#pragma once

#include <span>
#include <vector>

#include "engine/Core/Component.h"
#include "engine/Core/ComponentType.h"
#include "engine/Core/Handle.h"
#include "engine/Math/Bounds.h"

namespace Engine {

class Camera;
class Renderer;

// Levels of detail of one thing: level 0 the finest. Each level shows while the group's
// height on screen (a fraction of the view's height, times lodBias) is at least its
// screenRelativeTransitionHeight; below the last level nothing shows. ForceLOD pins a level.
// Small renderers carried on the thing (worn or mounted on it) can go with the group: each
// shows while the group's level is at most its own last level, and none counts towards the
// group's size, so attaching one never moves a transition.
class LODGroup : public Component {
    TAVRIN_COMPONENT(LODGroup, Component)
public:
    struct LOD {
        float screenRelativeTransitionHeight = 0.0f;
        std::vector<Handle<Renderer>> renderers;
    };

    struct Attached {
        Handle<Renderer> renderer;
        int lastLevel = 0;
    };

    std::vector<LOD> lods;
    std::vector<Attached> attached;
    float lodBias = 1.0f;

    // Shows `renderer` only at levels up to `lastLevel` (again: the new last level); drops
    // attached renderers that are gone.
    void Attach(const Handle<Renderer>& renderer, int lastLevel);

    // index < 0 returns to automatic choice; an index past the last level shows nothing.
    void ForceLOD(int index) { forcedLevel = index; }
    int ForcedLevel() const { return forcedLevel; }
    // The level shown to a camera; lods.size() when none is.
    int ActiveLevel(const Camera& camera) const;
    // The same, taking the world bounds of the renderers listed (known[i] of renderers[i],
    // as WorldBounds gives them now) instead of working them out again.
    int ActiveLevel(const Camera& camera, std::span<const Renderer* const> renderers,
                    std::span<const Bounds> known) const;
    bool ShowsRenderer(const Renderer& renderer, const Camera& camera) const;
    // Whether the renderer belongs to the level given (as ActiveLevel returned it), listed in
    // it or attached up to it or further.
    bool ShowsRendererAt(const Renderer& renderer, int level) const;
    bool Contains(const Renderer& renderer) const;

    // The live group on the renderer's object or above it that lists the renderer, or nullptr.
    static const LODGroup* Owning(const Renderer& renderer);

private:
    int forcedLevel = -1;
};

}  // namespace Engine
