#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "engine/Services/BundleCache.h"

namespace Engine {

struct FetchOperation;

// A bundle being fetched into the cache (or taken from it) and opened. Poll it once per
// frame; when done, `bundle` is the opened bundle or `error` says why there is none.
class BundleRequest {
public:
    // Served from the cache: done at once.
    BundleRequest(Result<std::shared_ptr<ContentBundle>> opened);
    // A download in flight.
    BundleRequest(std::shared_ptr<FetchOperation> download, BundleCache& cache, std::string url,
                  int version, BundleChecksum expected, std::string label);

    // True once done; completes the download's checks and the open when it has arrived.
    bool Poll();
    bool IsDone() const { return done; }

    float Progress() const;
    std::uint64_t BytesReceived() const;
    // The reply's announced length, -1 while unknown.
    std::int64_t ContentLength() const;
    const std::map<std::string, std::string>& Headers() const;

    std::shared_ptr<ContentBundle> bundle;
    std::string error;
    // The transfer itself failed (no reply, an error status, the cache could not be
    // written); false when a bundle arrived but was refused.
    bool failed = false;

private:
    std::shared_ptr<FetchOperation> download;
    BundleCache* cache = nullptr;
    std::string url;
    int version = 0;
    BundleChecksum expected;
    std::string label;
    bool done = false;
};

}  // namespace Engine
