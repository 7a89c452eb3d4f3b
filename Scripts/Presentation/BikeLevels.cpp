/*
 * Rebuilds the bike's level-of-detail group from the renderers found below it. Collect asks
 * LevelOf for each renderer's level and base name, gathers the versions of a part together, then
 * fills the levels from finest to coarsest.
 */
#include "Scripts/Presentation/BikeLevels.h"

#include <charconv>
#include <map>
#include <string>
#include <utility>

#include "engine/Render/LODGroup.h"
#include "engine/Render/Renderer.h"

TAVRIN_REGISTER_COMPONENT(BikeLevels);

void BikeLevels::Reflect(Engine::TypeBuilder<BikeLevels>& t) {
    t.Field("heights", &BikeLevels::heights);
}

void BikeLevels::Start() {
    Collect();
}

int BikeLevels::LevelOf(std::string_view name, std::string_view& base) {
    base = name;
    const std::size_t at = name.rfind("LOD");
    if (at == std::string_view::npos || at == 0)
        return 0;
    const std::string_view digits = name.substr(at + 3);
    int level = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), level);
    // "FrameLOD2" gives base "Frame" and level 1; "FrameLOD1" and "FrameLOD2b" keep their whole
    // name and level 0.
    if (error != std::errc() || end != digits.data() + digits.size() || level < 2)
        return 0;
    base = name.substr(0, at);
    return level - 1;
}

void BikeLevels::Collect() {
    Engine::Handle<Engine::LODGroup> group = GetComponent<Engine::LODGroup>();
    if (!group)
        group = gameObject->AddComponent<Engine::LODGroup>();
    const std::size_t count = heights.size();
    // Each part (its parent and its name without the suffix) with its renderer at each level.
    std::map<std::pair<const Engine::Transform*, std::string>,
             std::vector<Engine::Handle<Engine::Renderer>>>
        parts;
    for (const Engine::Handle<Engine::Renderer>& renderer :
         gameObject->GetComponentsInChildren<Engine::Renderer>()) {
        std::string_view base;
        const int level = LevelOf(renderer->gameObject->name, base);
        // A level with no entry in heights is left out of the group.
        if (static_cast<std::size_t>(level) >= count)
            continue;
        // The parent is part of the key, so equally named parts under different parents stay
        // apart.
        auto& versions = parts[{renderer->transform->Parent(), std::string(base)}];
        versions.resize(count);
        versions[static_cast<std::size_t>(level)] = renderer;
    }
    // Replaces the old levels, so collecting again leaves no renderers of removed wheels behind.
    group->lods.assign(count, {});
    for (std::size_t level = 0; level < count; ++level)
        group->lods[level].screenRelativeTransitionHeight = heights[level];
    for (const auto& [part, versions] : parts) {
        // Carries the last version found down the levels: with versions at 0 and 2 only, level 1
        // repeats the one from 0. A part whose first version is at level 1 is absent from level 0.
        Engine::Handle<Engine::Renderer> shown;
        for (std::size_t level = 0; level < count; ++level) {
            if (versions[level])
                shown = versions[level];
            if (shown)
                group->lods[level].renderers.push_back(shown);
        }
    }
}
