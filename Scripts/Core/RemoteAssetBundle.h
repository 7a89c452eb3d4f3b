#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Scripts/Core/RemoteAsset.h"
#include "engine/Services/BundleCache.h"
#include "engine/Services/ContentBundle.h"
#include "engine/Services/JsonFields.h"

// One content bundle of the manifest. Beside the manifest's fields it holds, at run time
// only, whether it was opened and the opened bundle.
struct RemoteAssetBundle {
    std::string name;
    std::string title;
    std::string url;
    int version = 1;
    bool essential = false;
    bool stealthLoad = false;
    // What the bundle file must be: its length in bytes and lower-case hex SHA-256.
    std::int64_t size = 0;
    std::string sha256;

    bool Loaded = false;  // opened, or an on-demand open was tried
    std::vector<std::shared_ptr<RemoteAsset>> RemoteAssets;
    std::shared_ptr<Engine::ContentBundle> AssetBundle;  // the opened bundle, or none

    Engine::BundleChecksum Checksum() const {
        return {static_cast<std::uint64_t>(size < 0 ? 0 : size), sha256};
    }
    // The opened bundle while it is still loaded, else none.
    Engine::ContentBundle* OpenBundle() const {
        return Loaded && AssetBundle && AssetBundle->IsLoaded() ? AssetBundle.get() : nullptr;
    }
    // Unloads the opened bundle (with or without the objects taken from it); the entry then
    // reads as not loaded, so the next use opens it again from the cache.
    void Unload(Engine::SceneManager& scenes, bool unloadAllLoadedObjects) {
        if (AssetBundle) {
            AssetBundle->Unload(scenes, unloadAllLoadedObjects);
        }
        AssetBundle.reset();
        Loaded = false;
    }

    static void Describe(Engine::JsonFields<RemoteAssetBundle>& f) {
        f.Add("name", &RemoteAssetBundle::name);
        f.Add("title", &RemoteAssetBundle::title);
        f.Add("url", &RemoteAssetBundle::url);
        f.Add("version", &RemoteAssetBundle::version);
        f.Add("essential", &RemoteAssetBundle::essential);
        f.Add("stealthLoad", &RemoteAssetBundle::stealthLoad);
        f.Add("size", &RemoteAssetBundle::size);
        f.Add("sha256", &RemoteAssetBundle::sha256);
    }
};
