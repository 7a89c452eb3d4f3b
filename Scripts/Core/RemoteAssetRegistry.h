#pragma once

#include <map>
#include <memory>
#include <string>

#include "engine/Services/ContentIndex.h"

// One content bundle of the manifest; an opened bundle is indexed like the content folder.
struct RemoteAssetBundle {
    std::string name;
    std::string title;
    std::string url;
    int version = 1;
    bool essential = false;
    bool stealthLoad = false;
    bool Loaded = false;
    std::shared_ptr<const Engine::ContentIndex> AssetBundle;  // the opened bundle, or none
};

// One asset a bundle provides: its name in the bundle, its group and the bundle's name.
struct RemoteAsset {
    std::string name;
    std::string type;
    std::string bundle;
};

// The registers of the downloadable content, filled from the content manifest.
class RemoteAssetRegistry {
public:
    static RemoteAssetRegistry& Instance() {
        static RemoteAssetRegistry registry;
        return registry;
    }
    std::map<std::string, RemoteAssetBundle> AssetBundles;
    // Keyed by type, "_", name.
    std::map<std::string, RemoteAsset> AssetsRemote;
};
