#pragma once

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Scripts/Routes/StreamableTerrain.h"
#include "engine/Engine.h"

namespace Kelm::Terrain {

// Streams a map's terrain tiles around the terrain eye: every frame the nearest tiles inside
// the regular cube, up to the quality level's cap, are loaded in full, the others inside
// the imposter cube as imposters, the rest unloaded. One load or unload at a time per tile
// scene; a failed load is retried a few times and then reported.
class TerrainStreaming : public Engine::Component {
    TAVRIN_COMPONENT(TerrainStreaming, Engine::Component)
public:
    static constexpr int MaxLoadAttempts = 3;
    static constexpr const char* ManualLoadingWarning =
        "You can not do manual loading when streaming mode is enabled";
    static constexpr const char* TerrainFailedNotice = "The terrain could not be loaded";

    static void Reflect(Engine::TypeBuilder<TerrainStreaming>& t);
    static TerrainStreaming* Instance() { return instance.Get(); }

    // The last request made for each scene: true load, false unload.
    std::map<std::string, bool> sceneIdentifierToggle;
    bool streamingEnabled = true;
    bool loadAllImpostersOnStart = false;
    Engine::Handle<Engine::GameObject> terrainEye;
    float regularLoadingRange = 1024.0f;
    float imposterLoadingRange = 2048.0f;
    std::vector<int> maxRegularPerQuality;
    std::vector<StreamableTerrain> streamableTerrains;

    Engine::Bounds BoundsRegular() const;
    Engine::Bounds BoundsImposter() const;
    int MaxRegularLoads() const;
    float RegularLoadingRange() const;
    float ImposterLoadingRange() const;

    void LoadAll(LoadingMode mode);
    void UnloadAll() { LoadAll(LoadingMode::None); }
    void LoadAllImposters();
    void LoadAllRegulars();
    void UnloadAllImposters();
    void UnloadAllRegulars();
    void UpdateState(StreamableTerrain& tile);
    void LoadTerrainScene(const std::string& sceneName, std::function<void()> onLoaded);
    void UnloadTerrainScene(const std::string& sceneName);

    // The per-frame decision (also run by Update while streaming).
    void Decide();

protected:
    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void Update() override;

private:
    // Brings one scene to its last requested state, one operation at a time.
    Engine::Routine Settle(std::string sceneName);
    bool IsLoaded(const std::string& sceneName) const;
    void StartSettling(const std::string& sceneName);
    void SignalReady();
    void ReportFailure(const std::string& sceneName, const std::string& error);

    static inline Engine::Handle<TerrainStreaming> instance;
    std::vector<std::size_t> order;  // reused by the decision
    std::set<std::string> settling;
    std::map<std::string, std::function<void()>> onLoadedActions;
    std::map<std::string, int> failedAttempts;
};

}  // namespace Kelm::Terrain
