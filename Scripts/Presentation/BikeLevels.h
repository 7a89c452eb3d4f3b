#pragma once

#include <string_view>
#include <vector>

#include "engine/Engine.h"

// Shows a bike, wheels and all, in less detail the smaller it is on screen. Its renderers make
// the levels of a level-of-detail group on the bike: one named with a level's suffix
// ("FrameLOD2", "RimLOD3") shows at that level, one without a suffix at the finest; a part
// with no version of a level shows its next finer one there. Collected again whenever the
// wheels are refitted.
class BikeLevels : public Engine::Component {
    TAVRIN_COMPONENT(BikeLevels, Engine::Component)
public:
    static void Reflect(Engine::TypeBuilder<BikeLevels>& t);

    // The screen heights (fractions of the view's height) down to which each level shows,
    // finest first; below the last nothing of the bike shows.
    std::vector<float> heights = {0.1f, 0.03f, 0.005f};

    // Fills the group from the renderers below the bike now.
    void Collect();
    // The level a renderer's object name asks for (0 without a suffix, n - 1 for "LODn"), and
    // the name without its suffix.
    static int LevelOf(std::string_view name, std::string_view& base);

protected:
    void Start() override;
};
