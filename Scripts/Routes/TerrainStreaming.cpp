/*
 * Decides which terrain scenes should be present and brings them there over several frames.
 * Decide, or a manual LoadAll, gives each tile a mode; UpdateState turns it into load and unload
 * requests, which record the wish in sceneIdentifierToggle and start a Settle routine if none runs
 * for that scene. Settle compares the wish with what is loaded until they agree, so a request that
 * changes midway is picked up afterwards. A finished full tile, or a load given up on, also ends
 * the ride's wait in World.
 */
#include "Scripts/Routes/TerrainStreaming.h"

#include <algorithm>

#include "Scripts/World/MenuScreens.h"
#include "Scripts/World/World.h"

namespace Kelm::Terrain {

void TerrainStreaming::Reflect(Engine::TypeBuilder<TerrainStreaming>& t) {
    t.Field("streamingEnabled", &TerrainStreaming::streamingEnabled)
        .Field("loadAllImpostersOnStart", &TerrainStreaming::loadAllImpostersOnStart)
        .Field("terrainEye", &TerrainStreaming::terrainEye)
        .Field("regularLoadingRange", &TerrainStreaming::regularLoadingRange)
        .Field("imposterLoadingRange", &TerrainStreaming::imposterLoadingRange)
        .Field("maxRegularPerQuality", &TerrainStreaming::maxRegularPerQuality)
        .Field("streamableTerrains", &TerrainStreaming::streamableTerrains);
}

// Bounds takes a full size, so the range is doubled: 1024 gives a cube 2048 wide that reaches 1024
// from the eye along each axis. Without an eye the cube sits at the origin.
Engine::Bounds TerrainStreaming::BoundsRegular() const {
    const Engine::Vector3 eye = terrainEye ? terrainEye->transform.Position() : Engine::Vector3();
    return Engine::Bounds(eye, Engine::Vector3::one * (regularLoadingRange * 2.0f));
}

Engine::Bounds TerrainStreaming::BoundsImposter() const {
    const Engine::Vector3 eye = terrainEye ? terrainEye->transform.Position() : Engine::Vector3();
    return Engine::Bounds(eye, Engine::Vector3::one * (imposterLoadingRange * 2.0f));
}

// A quality level with no entry in the list gives 0, and Decide then wants no tile in full.
int TerrainStreaming::MaxRegularLoads() const {
    const int level = gameObject->Owner().Quality().level;
    if (level < 0 || level >= static_cast<int>(maxRegularPerQuality.size()))
        return 0;
    return maxRegularPerQuality[static_cast<std::size_t>(level)];
}

float TerrainStreaming::RegularLoadingRange() const {
    return regularLoadingRange * gameObject->Owner().Quality().lodBias;
}

float TerrainStreaming::ImposterLoadingRange() const {
    return imposterLoadingRange * gameObject->Owner().Quality().lodBias;
}

void TerrainStreaming::Awake() {
    if (!Engine::ClaimSingleton(instance, *this))
        return;
    // This has to come before LoadAll, which refuses while streaming is on. Streaming then stays
    // off until something sets the flag again, whatever the scene data held.
    streamingEnabled = false;
    LoadAll(LoadingMode::None);
}

void TerrainStreaming::OnEnable() {
    if (!Engine::ClaimSingleton(instance, *this))
        return;
    if (!streamingEnabled)
        LoadAll(LoadingMode::None);
}

void TerrainStreaming::Start() {
    if (loadAllImpostersOnStart)
        LoadAll(LoadingMode::Imposter);
}

void TerrainStreaming::Update() {
    if (streamingEnabled && terrainEye)
        Decide();
}

void TerrainStreaming::LoadAll(LoadingMode mode) {
    if (streamingEnabled) {
        Engine::Log::Warning("{}", ManualLoadingWarning);
        return;
    }
    for (StreamableTerrain& tile : streamableTerrains) {
        tile.loadingMode = mode;
        UpdateState(tile);
    }
}

// Requests the scenes directly: loadingMode stays as it was, the full scenes are not unloaded, and
// streaming being on does not stop it as it stops LoadAll.
void TerrainStreaming::LoadAllImposters() {
    for (const StreamableTerrain& tile : streamableTerrains)
        LoadTerrainScene(tile.imposterSceneName, {});
}

void TerrainStreaming::LoadAllRegulars() {
    for (const StreamableTerrain& tile : streamableTerrains)
        LoadTerrainScene(tile.regularSceneName, {});
}

void TerrainStreaming::UnloadAllImposters() {
    for (const StreamableTerrain& tile : streamableTerrains)
        UnloadTerrainScene(tile.imposterSceneName);
}

void TerrainStreaming::UnloadAllRegulars() {
    for (const StreamableTerrain& tile : streamableTerrains)
        UnloadTerrainScene(tile.regularSceneName);
}

// Needs a live terrainEye, which Update checks before calling.
void TerrainStreaming::Decide() {
    const Engine::Vector3 eye = terrainEye->transform.Position();
    order.resize(streamableTerrains.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    // Sorts indices, so the tile list itself keeps its order. Being stable, the sort leaves
    // equally distant tiles in list order, and the cap picks the same ones each frame.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return (streamableTerrains[a].boundsCenter - eye).SqrMagnitude() <
               (streamableTerrains[b].boundsCenter - eye).SqrMagnitude();
    });
    const Engine::Bounds regular = BoundsRegular();
    const Engine::Bounds imposter = BoundsImposter();
    const int cap = MaxRegularLoads();
    int regularCount = 0;
    bool regularWanted = false, regularMissing = false;
    for (std::size_t index : order) {
        StreamableTerrain& tile = streamableTerrains[index];
        const Engine::Bounds box = tile.Bounds();
        LoadingMode mode = LoadingMode::None;
        if (box.Intersects(regular)) {
            mode = LoadingMode::Regular;
            ++regularCount;
        } else if (box.Intersects(imposter)) {
            mode = LoadingMode::Imposter;
        }
        // The count runs on past the cap, nearest tile first: with a cap of 2, the third tile
        // touching the regular cube has count 3 and falls back to its imposter.
        if (mode == LoadingMode::Regular && regularCount > cap)
            mode = LoadingMode::Imposter;
        tile.loadingMode = mode;
        UpdateState(tile);
        if (mode == LoadingMode::Regular) {
            regularWanted = true;
            // Asked after UpdateState, so a tile whose load is still running counts as missing and
            // the wait is left for its callback to end.
            regularMissing = regularMissing || !IsLoaded(tile.regularSceneName);
        }
    }
    // The ride's wait would never end when no tile may load in full, or when the tiles it
    // wants were loaded before they were asked for.
    World* world = World::Instance();
    if (world != nullptr && world->WaitingForTerrainsReady && (!regularWanted || !regularMissing))
        SignalReady();
}

void TerrainStreaming::UpdateState(StreamableTerrain& tile) {
    switch (tile.loadingMode) {
        case LoadingMode::Regular:
            UnloadTerrainScene(tile.imposterSceneName);
            // The first full tile to finish ends the ride's wait; the others are not waited for.
            LoadTerrainScene(tile.regularSceneName, [this] { SignalReady(); });
            break;
        case LoadingMode::Imposter:
            UnloadTerrainScene(tile.regularSceneName);
            LoadTerrainScene(tile.imposterSceneName, {});
            break;
        case LoadingMode::None:
            UnloadTerrainScene(tile.regularSceneName);
            UnloadTerrainScene(tile.imposterSceneName);
            break;
    }
}

// A scene on its way out counts as not loaded, so asking for it again leads to a new load once the
// unload is done.
bool TerrainStreaming::IsLoaded(const std::string& sceneName) const {
    const Engine::SceneInfo* scene = gameObject->Owner().Scenes().GetSceneByName(sceneName);
    return scene != nullptr && !scene->unloading;
}

void TerrainStreaming::LoadTerrainScene(const std::string& sceneName,
                                        std::function<void()> onLoaded) {
    // Decide repeats its requests every frame, and the repeats stop here. A repeat's onLoaded is
    // dropped, and a load that was given up is not tried again until an unload request clears the
    // flag.
    const auto it = sceneIdentifierToggle.find(sceneName);
    if (it != sceneIdentifierToggle.end() && it->second)
        return;
    sceneIdentifierToggle[sceneName] = true;
    if (IsLoaded(sceneName))
        return;
    onLoadedActions[sceneName] = std::move(onLoaded);
    StartSettling(sceneName);
}

void TerrainStreaming::UnloadTerrainScene(const std::string& sceneName) {
    // Recorded even when the scene is not loaded yet: a load under way is then undone by its own
    // Settle routine as soon as it finishes.
    sceneIdentifierToggle[sceneName] = false;
    if (IsLoaded(sceneName))
        StartSettling(sceneName);
}

void TerrainStreaming::StartSettling(const std::string& sceneName) {
    // A scene being loaded or unloaded is settled by the routine already running for it,
    // which looks at the last request again when its operation is done.
    if (settling.insert(sceneName).second)
        StartRoutine(Settle(sceneName));
}

// Takes the name by value, since the coroutine can outlive the string its starter referred to.
Engine::Routine TerrainStreaming::Settle(std::string sceneName) {
    Engine::SceneManager& scenes = gameObject->Owner().Scenes();
    while (true) {
        // Read afresh on every pass, because requests may change it while the routine waits.
        const bool wanted = sceneIdentifierToggle[sceneName];
        const bool loaded = IsLoaded(sceneName);
        if (wanted && !loaded) {
            auto operation = scenes.LoadSceneAsync(sceneName, Engine::LoadSceneMode::Additive);
            co_await Engine::WaitUntil{[operation] { return operation->isDone; }};
            if (operation->failed || !IsLoaded(sceneName)) {
                // With a limit of 3, the first and second failures wait a frame and go round
                // again, which also rechecks the request; the third is reported and ends the
                // routine.
                const int attempts = ++failedAttempts[sceneName];
                if (attempts < MaxLoadAttempts) {
                    co_await Engine::NextFrame{};
                    continue;
                }
                failedAttempts.erase(sceneName);
                ReportFailure(sceneName, operation->error);
                break;
            }
            failedAttempts.erase(sceneName);
            // Taken out of the map before the call, so it runs at most once. It is dropped unrun
            // if the scene became unwanted during the load.
            auto action = std::move(onLoadedActions[sceneName]);
            onLoadedActions.erase(sceneName);
            if (action && sceneIdentifierToggle[sceneName])
                action();
        } else if (!wanted && loaded) {
            auto operation = scenes.UnloadSceneAsync(sceneName);
            if (!operation)
                break;
            co_await Engine::WaitUntil{[operation] { return operation->isDone; }};
            co_await Engine::NextFrame{};
            // Nothing is cached by tile scenes beyond their objects, so there are no
            // unreferenced assets to release here.
        } else {
            break;
        }
    }
    // Failed attempts count for the request they were made for only.
    failedAttempts.erase(sceneName);
    // Without this, StartSettling would never start another routine for the scene.
    settling.erase(sceneName);
}

void TerrainStreaming::SignalReady() {
    if (World* world = World::Instance())
        world->WaitingForTerrainsReady = false;
}

void TerrainStreaming::ReportFailure(const std::string& sceneName, const std::string& error) {
    Engine::Log::Error("Terrain scene {} failed to load after {} attempts: {}", sceneName,
                       MaxLoadAttempts, error);
    // Any scene given up on ends the wait, an imposter too, so the ride is not held up for good.
    // The notice appears only if a ride was waiting; otherwise the log alone tells of the failure.
    World* world = World::Instance();
    if (world != nullptr && world->WaitingForTerrainsReady) {
        world->WaitingForTerrainsReady = false;
        if (MenuScreens* ui = MenuScreens::Main())
            ui->Notice(TerrainFailedNotice);
    }
}

TAVRIN_REGISTER_COMPONENT(TerrainStreaming);

}  // namespace Kelm::Terrain
