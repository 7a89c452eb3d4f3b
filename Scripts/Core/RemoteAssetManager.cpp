#include "Scripts/Core/RemoteAssetManager.h"

void RemoteAssetManager::Awake() {
    Engine::ClaimSingleton(instance, *this);
}

void RemoteAssetManager::LoadRemoteAssetsDelayed() {
    ContentDownloadRejected = false;
    StartRoutine(LoadRemoteAssetsAfterDelay());
}

Engine::Routine RemoteAssetManager::LoadRemoteAssetsAfterDelay() {
    co_await Engine::WaitForSeconds{0.5f};
    LoadRemoteAssets();
}

void RemoteAssetManager::LoadRemoteAssets() {
    ++manifestRequests;
    // The manifest and bundle download comes with the content-download work; until then
    // the game runs on its built-in content only.
    Engine::Log::Info("Content manifest: no content service in this build, using built-in content");
}

TAVRIN_REGISTER_COMPONENT(RemoteAssetManager);
