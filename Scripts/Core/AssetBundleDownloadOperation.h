#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "Scripts/Core/RemoteAssetBundle.h"
#include "engine/Services/BundleRequest.h"

// The bundle request in progress, as the download screen shows it.
struct AssetBundleDownloadOperation {
    std::shared_ptr<RemoteAssetBundle> remoteAssetBundle;
    std::shared_ptr<Engine::BundleRequest> operation;
    std::int64_t totalSizeBytes = -1;  // -1 until the reply announces its length
    std::string state;                 // the latest status text

    // Stores the message as the state; with `debug` it is logged too.
    void Status(const std::string& message, bool debug);
    float Progress() const { return operation ? operation->Progress() : 0.0f; }
    std::uint64_t BytesReceived() const { return operation ? operation->BytesReceived() : 0; }
};
