#pragma once

#include <cstdint>
#include <memory>

#include "Scripts/Core/RemoteAssetBundle.h"

// One essential bundle to bring in at start.
struct RemoteAssetDownloadRequirement {
    std::shared_ptr<RemoteAssetBundle> remoteAssetBundle;
    std::int64_t totalSizeBytes = -1;  // the announced size; -1 until known
    bool cached = false;               // the cache holds this address at this version
};
