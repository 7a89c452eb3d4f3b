#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Scripts/Core/AssetBundleDownloadOperation.h"
#include "Scripts/Core/AssetManifest.h"
#include "Scripts/Core/OrderedTable.h"
#include "Scripts/Core/RemoteAsset.h"
#include "Scripts/Core/RemoteAssetBundle.h"
#include "Scripts/Core/RemoteAssetDownloadRequirement.h"
#include "engine/Engine.h"
#include "engine/Services/BundleCache.h"
#include "engine/Services/WebFetch.h"

class PlayerDialogs;

// The downloadable content: fetches the content manifest at every start (or falls back to
// the copy stored at the last good fetch), registers its bundles, assets and kit items,
// asks before downloading the essential bundles, brings them in through the bundle cache and
// tells the game whether play can start.
class RemoteAssetManager : public Engine::Component {
    TAVRIN_COMPONENT(RemoteAssetManager, Engine::Component)
public:
    static RemoteAssetManager* Instance() { return instance.Get(); }

    static constexpr const char* ManifestFileName = "asset_manifest.json";
    static constexpr const char* Platform = "Linux";
    static constexpr float ManifestTimeout = 10.0f;
    static constexpr std::size_t MaximumManifestBytes = std::size_t{16} * 1024 * 1024;
    static constexpr int MaximumAttempts = 3;
    // A pass that finds neither the service nor a stored manifest is retried after a pause
    // that doubles each time, from the first delay up to the longest.
    static constexpr float FirstRetryDelay = 0.5f;
    static constexpr float LongestRetryDelay = 60.0f;
    static constexpr const char* FetchFailedNotice =
        "Could not fetch content. Please connect to the internet and re-try.";

    Engine::Handle<PlayerDialogs> ui;
    bool loadingRemoteAssets = false;
    bool isRemoteAssetsReady = false;
    bool loadingAssetBundle = false;
    bool reloadRemoteAssets = false;
    std::int64_t totalDownloadSize = 0;
    std::vector<RemoteAssetDownloadRequirement> downloads;
    OrderedTable<std::string, std::shared_ptr<RemoteAssetBundle>> AssetBundles;
    // Keyed by type "_" name.
    std::map<std::string, std::shared_ptr<RemoteAsset>> AssetsRemote;
    std::shared_ptr<AssetBundleDownloadOperation> DownloadOperation;
    bool ContentDownloadApproved = false;
    bool ContentDownloadRejected = false;
    int BundlesDownloaded = 0;
    bool ErrorLoadingEssential = false;
    // Passes that ended without any manifest since the last good one.
    int failedPasses = 0;

    int BundlesToDownload() const;
    bool Ready() const { return isRemoteAssetsReady; }
    bool ReadyToPlay() const { return isRemoteAssetsReady && !ContentDownloadRejected; }
    int LoadedEssentialBundes() const;
    int TotalEssentialBundes() const;

    // Clears the refusal at once and starts a manifest pass half a second later.
    void LoadRemoteAssetsDelayed();
    Engine::Routine LoadRemoteAssets();
    Engine::Routine LoadRemoteAssetsWith(AssetManifest manifest);
    Engine::Routine MeasureLoadAssetBundle(std::shared_ptr<RemoteAssetBundle> remoteAssetBundle);
    Engine::Routine FinishDownload();
    // properLoad: the start-up load, with retries and failure reports; otherwise an
    // on-demand open with one attempt, after which the entry counts as loaded.
    Engine::Routine LoadAssetBundle(std::shared_ptr<RemoteAssetBundle> remoteAssetBundle,
                                    bool properLoad);
    bool IsBundleAlreadyOnDisk(const RemoteAssetBundle& b) const;

    // The registered bundle that provides the asset type "_" name, while it is open.
    Engine::ContentBundle* BundleOf(const std::string& key) const;

    // The manifest's address on the web service.
    static std::string ManifestAddress();
    // "asset_manifest.json" under the data folder.
    static std::filesystem::path ManifestCachePath();

    // The transport of the downloads: the engine's current one unless set.
    void SetTransport(std::shared_ptr<Engine::WebFetch> value) { transport = std::move(value); }
    Engine::BundleCache& Cache() { return cache; }

protected:
    void Awake() override;
    void Start() override;
    void Update() override;

private:
    Engine::Routine LoadRemoteAssetsAfterDelay(float delay);
    // The pause before the next pass after `failedPasses` failures in a row.
    float RetryDelay() const;
    Engine::Routine HideSyncNextFrame();
    Engine::Routine PauseBeforeRetry();
    // A status text for the current download operation (and the log when `debug`); the log
    // only when there is none.
    void WriteStatus(const std::string& message, bool debug = true);
    void RegisterKitItems(const std::vector<Kelm::KitItem>& items);
    void UnloadOpenBundles();
    std::shared_ptr<Engine::WebFetch> Transport() const;

    static inline Engine::Handle<RemoteAssetManager> instance;
    Engine::BundleCache cache;
    std::shared_ptr<Engine::WebFetch> transport;
};
