#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "Scripts/Content/KitItem.h"
#include "Scripts/Core/RemoteAsset.h"
#include "Scripts/Core/RemoteAssetBundle.h"
#include "engine/Services/Result.h"

// The content manifest: the bundles, the assets they provide and the kit items delivered
// with the content. Each list is empty when its key is missing.
struct AssetManifest {
    std::vector<RemoteAssetBundle> remoteAssetBundles;
    std::vector<RemoteAsset> remoteAssets;
    std::vector<Kelm::KitItem> kitItems;

    static constexpr std::string_view NullMessage = "Bundle asset manifest data is null!";

    // Reads and checks a manifest text. Fails on text that is not JSON, on the JSON value
    // null (NullMessage) and on a top level or list of the wrong kind. Entries that cannot
    // be used are left out with a logged error: a bundle without a name, with an address
    // that is not http or https, a version below 1, or without a usable size (1 byte up to
    // the cache's cap) and SHA-256; an asset without a name or type; a kit item that is not
    // an object.
    static Engine::Result<AssetManifest> Read(std::string_view text);
};
