/*
 * Trims a level-of-detail group by quality while keeping the full list aside. OnEnable saves that
 * list, Apply cuts or restores from it, Update calls Apply when the quality level moves, and
 * OnDisable puts the full list back, so enabling again does not save a trimmed one.
 */
#include "Scripts/Routes/LODMaxLevelOnQuality.h"

#include <algorithm>

void LODMaxLevelOnQuality::Reflect(Engine::TypeBuilder<LODMaxLevelOnQuality>& t) {
    t.Field("qualityThreshold", &LODMaxLevelOnQuality::qualityThreshold)
        .Field("startLODIndex", &LODMaxLevelOnQuality::startLODIndex);
}

void LODMaxLevelOnQuality::OnEnable() {
    lodGroup = GetComponent<Engine::LODGroup>();
    if (Engine::LODGroup* group = lodGroup.Get())
        originalLODs = group->lods;
    Apply();
}

void LODMaxLevelOnQuality::Apply() {
    Engine::LODGroup* group = lodGroup.Get();
    // Recorded even without a group, so that Update does not call Apply again every frame.
    lastQuality = gameObject->Owner().Quality().level;
    if (group == nullptr || !originalLODs)
        return;
    if (lastQuality > qualityThreshold) {
        group->lods = *originalLODs;
        return;
    }
    // Clamped to the list: of 3 levels, index 1 keeps the last two, a negative index keeps all and
    // index 5 keeps none.
    const std::size_t from =
        std::min(static_cast<std::size_t>(std::max(startLODIndex, 0)), originalLODs->size());
    group->lods.assign(originalLODs->begin() + static_cast<std::ptrdiff_t>(from),
                       originalLODs->end());
}

void LODMaxLevelOnQuality::Update() {
    if (gameObject->Owner().Quality().level != lastQuality)
        Apply();
}

void LODMaxLevelOnQuality::OnDisable() {
    if (Engine::LODGroup* group = lodGroup.Get(); group != nullptr && originalLODs)
        group->lods = *originalLODs;
}

TAVRIN_REGISTER_COMPONENT(LODMaxLevelOnQuality);
