#pragma once

#include "engine/Engine.h"

// The downloadable content: manifest, bundles and assets.
class RemoteAssetManager : public Engine::Component {
    TAVRIN_COMPONENT(RemoteAssetManager, Engine::Component)
public:
    static RemoteAssetManager* Instance() { return instance.Get(); }

    bool ContentDownloadRejected = false;

    // Clears the rejection flag, waits half a second, then fetches the manifest and bundles.
    void LoadRemoteAssetsDelayed();
    void LoadRemoteAssets();
    int ManifestRequests() const { return manifestRequests; }

protected:
    void Awake() override;

private:
    Engine::Routine LoadRemoteAssetsAfterDelay();
    static inline Engine::Handle<RemoteAssetManager> instance;
    int manifestRequests = 0;
};
