#include "Scripts/Core/RemoteAssetManager.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <optional>

#include "Scripts/Core/FrontEndScreens.h"
#include "Scripts/Core/PlayerDialogs.h"
#include "Scripts/Core/SyncIndicator.h"
#include "Scripts/Core/Vendor.h"
#include "engine/Services/AsciiText.h"
#include "engine/Services/FileSystem.h"
#include "engine/Services/NumberFormat.h"

using Engine::FileSystem;
using Engine::Log;

namespace {
constexpr float kManifestPanelDelay = 2.0f;
constexpr float kMeasurePanelDelay = 0.6f;
constexpr float kPauseAfterFailure = 1.5f;
constexpr int kRetrySeconds = 5;
constexpr double kScreenAfterSeconds = 1.0;

// Sets the manager's loading flag and clears it however the download ends, also when the
// routine is stopped or a step of it throws: a flag left set would hold every later load for
// ever. Held through a handle, as the routine may outlive its manager.
class LoadingFlag {
public:
    explicit LoadingFlag(Engine::Handle<RemoteAssetManager> manager) : manager(std::move(manager)) {
        if (RemoteAssetManager* m = this->manager.Get()) {
            m->loadingAssetBundle = true;
        }
    }
    ~LoadingFlag() {
        if (RemoteAssetManager* m = manager.Get()) {
            m->loadingAssetBundle = false;
        }
    }
    LoadingFlag(const LoadingFlag&) = delete;
    LoadingFlag& operator=(const LoadingFlag&) = delete;

private:
    Engine::Handle<RemoteAssetManager> manager;
};
}  // namespace

void RemoteAssetManager::Awake() {
    Engine::ClaimSingleton(instance, *this);
}

void RemoteAssetManager::Start() {
    if (PlayerDialogs* global = PlayerDialogs::Main()) {
        ui = global->SelfAs<PlayerDialogs>();
    }
    Log::Info("Content bundle cache: {}", cache.Root().string());
}

void RemoteAssetManager::Update() {
    if (reloadRemoteAssets) {
        reloadRemoteAssets = false;
        ContentDownloadRejected = false;
        StartRoutine(LoadRemoteAssetsAfterDelay(RetryDelay()));
    }
}

std::shared_ptr<Engine::WebFetch> RemoteAssetManager::Transport() const {
    // The engine's transport is asked each time: the HTTP client may be installed later.
    return transport ? transport : Engine::WebFetch::Current();
}

int RemoteAssetManager::BundlesToDownload() const {
    return static_cast<int>(
        std::count_if(downloads.begin(), downloads.end(), [](const auto& d) { return !d.cached; }));
}

int RemoteAssetManager::LoadedEssentialBundes() const {
    int count = 0;
    for (const auto& [name, bundle] : AssetBundles) {
        count += bundle->essential && bundle->Loaded ? 1 : 0;
    }
    return count;
}

int RemoteAssetManager::TotalEssentialBundes() const {
    int count = 0;
    for (const auto& [name, bundle] : AssetBundles) {
        count += bundle->essential ? 1 : 0;
    }
    return count;
}

bool RemoteAssetManager::IsBundleAlreadyOnDisk(const RemoteAssetBundle& b) const {
    return cache.IsCached(b.url, b.version);
}

Engine::ContentBundle* RemoteAssetManager::BundleOf(const std::string& key) const {
    const auto asset = AssetsRemote.find(key);
    if (asset == AssetsRemote.end()) {
        return nullptr;
    }
    const auto bundle = AssetBundles.Get(asset->second->bundle);
    return bundle ? bundle->OpenBundle() : nullptr;
}

std::string RemoteAssetManager::ManifestAddress() {
    return fmt::format("{}/api/v1/assets.php?v={}&platform={}", Vendor::CurrentHost(),
                       Engine::NumberFormat::RoundTrip(Vendor::Version()), Platform);
}

std::filesystem::path RemoteAssetManager::ManifestCachePath() {
    return FileSystem::DataFolder() / ManifestFileName;
}

void RemoteAssetManager::LoadRemoteAssetsDelayed() {
    ContentDownloadRejected = false;
    StartRoutine(LoadRemoteAssetsAfterDelay(FirstRetryDelay));
}

float RemoteAssetManager::RetryDelay() const {
    const int doublings = std::clamp(failedPasses - 1, 0, 16);
    return std::min(FirstRetryDelay * static_cast<float>(1 << doublings), LongestRetryDelay);
}

Engine::Routine RemoteAssetManager::LoadRemoteAssetsAfterDelay(float delay) {
    co_await Engine::WaitForSeconds{delay};
    co_await LoadRemoteAssets();
}

void RemoteAssetManager::UnloadOpenBundles() {
    auto& scenes = Engine::Runtime::Current().Scenes();
    for (auto& [name, bundle] : AssetBundles) {
        if (bundle->OpenBundle() != nullptr) {
            bundle->Unload(scenes, false);
        }
    }
}

Engine::Routine RemoteAssetManager::LoadRemoteAssets() {
    if (loadingRemoteAssets) {
        co_return;
    }
    ContentDownloadRejected = false;
    loadingRemoteAssets = true;
    co_await Engine::WaitUntil{[this] { return cache.Ready(); }};

    Log::Info("Loading remote asset bundle list...");
    const std::string url = ManifestAddress();
    const std::filesystem::path stored = ManifestCachePath();
    if (ui) {
        ui->LoadingMiniDelayed("Fetching Content", kManifestPanelDelay);
    }
    Engine::FetchRequest request;
    request.url = url;
    request.timeoutSeconds = ManifestTimeout;
    request.maxBytes = MaximumManifestBytes;
    const auto reply = Transport()->Fetch(request);
    co_await Engine::WaitUntil{[reply] { return reply->isDone; }};

    UnloadOpenBundles();

    // The stored copy is replaced only by a reply that reads as a manifest.
    std::optional<AssetManifest> manifest;
    bool replyRefused = false;
    if (reply->Succeeded() && !reply->body.empty()) {
        const std::string body(reply->body.begin(), reply->body.end());
        auto read = AssetManifest::Read(body);
        if (read) {
            manifest = std::move(read).Value();
            if (auto written = FileSystem::WriteText(stored, body)) {
                Log::Info("Cached manifest saved to disk: {}", stored.string());
            } else {
                Log::Warning("Failed to write manifest cache: {}", written.Error());
            }
        } else {
            Log::Error("The content manifest from {} was refused: {}", url, read.Error());
            replyRefused = true;
        }
    }
    if (!manifest) {
        Log::Warning("Online bundle data failed, trying cached manifest...");
        auto text = FileSystem::IsFile(stored)
                        ? FileSystem::ReadText(stored, MaximumManifestBytes)
                        : Engine::Result<std::string>::Failure("no stored copy");
        if (!text) {
            Log::Error("No cached asset manifest available. Aborting.");
            ++failedPasses;
            if (ui) {
                ui->HideLoadingMini();
                // The player is asked once; the retries that follow back off quietly, so the
                // notice can be dismissed and the game left. A service that answered, if
                // wrongly, is retried without troubling the player.
                if (!replyRefused && failedPasses == 1) {
                    ui->Notice(FetchFailedNotice);
                }
            }
            loadingRemoteAssets = false;
            reloadRemoteAssets = true;
            co_return;
        }
        Log::Info("Loaded cached manifest from disk.");
        auto read = AssetManifest::Read(text.Value());
        if (!read) {
            Log::Error("{}", read.Error());
            ++failedPasses;
            if (ui) {
                ui->HideLoadingMini();
            }
            loadingRemoteAssets = false;
            reloadRemoteAssets = true;
            co_return;
        }
        manifest = std::move(read).Value();
    }
    failedPasses = 0;
    if (ui) {
        ui->HideLoadingMini();
    }
    co_await LoadRemoteAssetsWith(std::move(*manifest));
    loadingRemoteAssets = false;
    isRemoteAssetsReady = true;
}

void RemoteAssetManager::RegisterKitItems(const std::vector<Kelm::KitItem>& items) {
    Vendor* store = Vendor::Instance();
    for (const Kelm::KitItem& item : items) {
        if (item.id.empty()) {
            Log::Error("Kit item id is empty: {}", item.name);
            continue;
        }
        if (store == nullptr) {
            Log::Error("No data store to take the kit item '{}'", item.id);
            continue;
        }
        // Held in memory only: the player's files never receive content items.
        auto shared = std::make_shared<Kelm::KitItem>(item);
        store->kitItems.Set(item.id, shared);
        store->kitItemsRemote.Set(item.id, shared);
        Log::Info("Added vendor kit item '{}'", item.id);
    }
}

Engine::Routine RemoteAssetManager::LoadRemoteAssetsWith(AssetManifest manifest) {
    std::vector<std::string> names;
    ErrorLoadingEssential = false;
    downloads.clear();
    totalDownloadSize = 0;
    BundlesDownloaded = 0;
    ContentDownloadApproved = false;

    auto& scenes = Engine::Runtime::Current().Scenes();
    for (RemoteAssetBundle& entry : manifest.remoteAssetBundles) {
        names.push_back(entry.name);
        if (auto old = AssetBundles.Get(entry.name); old && old->OpenBundle() != nullptr) {
            old->Unload(scenes, false);
            co_await Engine::NextFrame{};
        }
        Log::Info("Found asset bundle in manifest {}", entry.name);
        const std::string name = entry.name;
        AssetBundles.Set(name, std::make_shared<RemoteAssetBundle>(std::move(entry)));
    }
    for (RemoteAsset& entry : manifest.remoteAssets) {
        auto asset = std::make_shared<RemoteAsset>(std::move(entry));
        if (auto bundle = AssetBundles.Get(asset->bundle)) {
            asset->RemoteAssetBundle = bundle;
            bundle->RemoteAssets.push_back(asset);
        }
        AssetsRemote[asset->Key()] = asset;
    }
    RegisterKitItems(manifest.kitItems);

    std::vector<std::shared_ptr<RemoteAssetBundle>> essential;
    for (const auto& [name, bundle] : AssetBundles) {
        if (bundle->essential && std::find(names.begin(), names.end(), name) != names.end()) {
            essential.push_back(bundle);
        }
    }
    for (const auto& bundle : essential) {
        co_await MeasureLoadAssetBundle(bundle);
    }
    if (ui) {
        ui->HideLoadingMini();
    }
    if (downloads.empty()) {
        co_return;
    }
    if (BundlesToDownload() > 0 && ui) {
        auto self = SelfAs<RemoteAssetManager>();
        ui->Confirm(
            fmt::format("The game requires {} bundle(s) to be downloaded.\nTotal size: {}. "
                        "Continue?",
                        BundlesToDownload(), Vendor::FormatBytes(totalDownloadSize)),
            [self] {
                if (self) {
                    self->ContentDownloadApproved = true;
                }
            },
            [self] {
                if (self) {
                    self->ContentDownloadRejected = true;
                }
            });
    } else {
        if (BundlesToDownload() > 0) {
            Log::Warning("No interface to ask before downloading; downloading");
        }
        ContentDownloadApproved = true;
    }
    co_await FinishDownload();
}

Engine::Routine RemoteAssetManager::MeasureLoadAssetBundle(
    std::shared_ptr<RemoteAssetBundle> remoteAssetBundle) {
    const RemoteAssetBundle& b = *remoteAssetBundle;
    Log::Info("Measuring bundle size for {}", b.url);
    if (ui) {
        ui->LoadingMiniDelayed("Fetching " + b.name, kMeasurePanelDelay);
    }
    if (IsBundleAlreadyOnDisk(b)) {
        downloads.push_back({remoteAssetBundle, -1, true});
        co_return;
    }
    Engine::FetchRequest request;
    request.url = b.url;
    request.method = Engine::FetchMethod::Head;
    request.timeoutSeconds = ManifestTimeout;
    const auto reply = Transport()->Fetch(request);
    co_await Engine::WaitUntil{[reply] { return reply->isDone; }};
    if (const std::int64_t size = reply->ContentLength(); reply->Succeeded() && size >= 0) {
        downloads.push_back({remoteAssetBundle, size, false});
        totalDownloadSize += size;
    } else {
        WriteStatus("Could not determine bundle size for '" + b.name + "'");
    }
}

Engine::Routine RemoteAssetManager::FinishDownload() {
    co_await Engine::WaitUntil{
        [this] { return ContentDownloadApproved || ContentDownloadRejected; }};
    if (!ContentDownloadApproved) {
        co_return;
    }
    const auto requirements = downloads;
    for (const auto& requirement : requirements) {
        co_await LoadAssetBundle(requirement.remoteAssetBundle, true);
        ++BundlesDownloaded;
    }
}

void RemoteAssetManager::WriteStatus(const std::string& message, bool debug) {
    if (DownloadOperation) {
        DownloadOperation->Status(message, debug);
    } else if (debug) {
        Log::Info("{}", message);
    }
}

Engine::Routine RemoteAssetManager::HideSyncNextFrame() {
    co_await Engine::NextFrame{};
    if (SyncIndicator* helper = SyncIndicator::Instance()) {
        helper->HideSyncUI();
    }
}

Engine::Routine RemoteAssetManager::PauseBeforeRetry() {
    co_await Engine::WaitForSeconds{kPauseAfterFailure};
    WriteStatus(fmt::format("Retrying in {} seconds...", kRetrySeconds));
    co_await Engine::WaitForSeconds{static_cast<float>(kRetrySeconds)};
    // Another load may have started during the pause.
    co_await Engine::WaitWhile{[this] { return loadingAssetBundle; }};
}

Engine::Routine RemoteAssetManager::LoadAssetBundle(
    std::shared_ptr<RemoteAssetBundle> remoteAssetBundle, bool properLoad) {
    RemoteAssetBundle& b = *remoteAssetBundle;
    co_await Engine::WaitWhile{[this] { return loadingAssetBundle; }};
    if (b.url.empty()) {
        WriteStatus("Invalid URI for asset bundle '" + b.name + "'");
        co_return;
    }
    for (int attempt = 1; attempt <= MaximumAttempts; ++attempt) {
        std::optional<LoadingFlag> loading(std::in_place, SelfAs<RemoteAssetManager>());
        const double began = Engine::Time::UnscaledTime();
        const std::string message = "Downloading " + b.title;
        Log::Info("{} from {}", message, b.url);
        DownloadOperation = std::make_shared<AssetBundleDownloadOperation>();
        DownloadOperation->remoteAssetBundle = remoteAssetBundle;
        DownloadOperation->Status(message, true);
        auto request = cache.Request(b.url, b.version, b.Checksum(), b.name, *Transport());
        DownloadOperation->operation = request;
        bool screenShown = false;
        while (!request->Poll()) {
            if (!screenShown && Engine::Time::UnscaledTime() - began > kScreenAfterSeconds &&
                !b.stealthLoad) {
                if (FrontEndScreens* screens = FrontEndScreens::Current()) {
                    screens->ShowContentDownload();
                }
                screenShown = true;
            }
            if (DownloadOperation->totalSizeBytes == -1) {
                DownloadOperation->totalSizeBytes = request->ContentLength();
            }
            DownloadOperation->Status(
                fmt::format("{} {}%", message,
                            static_cast<int>(std::floor(request->Progress() * 100.0f))),
                false);
            co_await Engine::NextFrame{};
        }
        if (SyncIndicator* helper = SyncIndicator::Instance()) {
            helper->UpdateSyncProgress(1.0f);
            StartRoutine(HideSyncNextFrame());
        }
        DownloadOperation->operation.reset();
        loading.reset();

        if (request->failed && properLoad) {
            if (Engine::AsciiText::ToLower(request->error).find("no space") != std::string::npos) {
                Log::Error("Out of storage while downloading '{}': {}", b.name, request->error);
                WriteStatus("Device ran out of storage when downloading '" + b.name + "'.");
            } else {
                WriteStatus(fmt::format("[Attempt {}] Failed to download '{}': {}", attempt, b.name,
                                        request->error));
                if (attempt < MaximumAttempts) {
                    co_await PauseBeforeRetry();
                    continue;
                }
                WriteStatus(fmt::format("Failed to download '{}' after {} attempts.", b.name,
                                        MaximumAttempts));
            }
            if (b.essential) {
                ErrorLoadingEssential = true;
            }
            co_return;
        }
        if (properLoad && !request->bundle) {
            WriteStatus(
                fmt::format("[Attempt {}] Downloaded bundle '{}' is null.", attempt, b.name));
            if (attempt < MaximumAttempts) {
                co_await PauseBeforeRetry();
                continue;
            }
            WriteStatus("Asset bundle '" + b.name + "' could not be loaded.");
            co_return;
        }
        b.AssetBundle = request->bundle;
        b.Loaded = true;
        WriteStatus("Loaded asset bundle '" + b.name + "'");
        DownloadOperation.reset();
        co_return;
    }
}

TAVRIN_REGISTER_COMPONENT(RemoteAssetManager);
