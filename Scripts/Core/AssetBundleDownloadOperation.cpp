/*
 * Replaces the status text on every call and logs it only when asked.
 */
#include "Scripts/Core/AssetBundleDownloadOperation.h"

#include "engine/Core/Log.h"

void AssetBundleDownloadOperation::Status(const std::string& message, bool debug) {
    state = message;
    if (debug) {
        Engine::Log::Info("[DownloadOperation AB] {}", message);
    }
}
