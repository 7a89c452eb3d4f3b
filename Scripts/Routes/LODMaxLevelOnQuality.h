#pragma once

#include <optional>
#include <vector>

#include "engine/Engine.h"
#include "engine/Render/LODGroup.h"

// Drops the most detailed levels of the object's level-of-detail group at low quality: at
// quality levels up to qualityThreshold the group keeps only its levels from startLODIndex
// on; above it all levels come back. Applied again whenever the quality level changes.
class LODMaxLevelOnQuality : public Engine::Component {
    TAVRIN_COMPONENT(LODMaxLevelOnQuality, Engine::Component)
public:
    static void Reflect(Engine::TypeBuilder<LODMaxLevelOnQuality>& t);

    int qualityThreshold = 1;
    int startLODIndex = 1;
    Engine::Handle<Engine::LODGroup> lodGroup;
    std::optional<std::vector<Engine::LODGroup::LOD>> originalLODs;
    int lastQuality = -1;

    void Apply();

protected:
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
};
