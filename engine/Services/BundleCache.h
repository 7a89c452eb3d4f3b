#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>

#include "engine/Services/ContentBundle.h"
#include "engine/Services/Result.h"

namespace Engine {

class BundleRequest;
class WebFetch;

// What the content manifest says a bundle file must be.
struct BundleChecksum {
    std::uint64_t size = 0;
    std::string sha256;  // lower-case hexadecimal
};

// The outcome of storing a downloaded bundle: the opened bundle, or why there is none.
// `writeFailed` tells a failure to write the cache (out of storage, for one) from a bundle
// that was refused.
struct BundleStoreOutcome {
    std::shared_ptr<ContentBundle> bundle;
    std::string error;
    bool writeFailed = false;
};

// The local cache of downloaded content bundles: one entry per address and version, under
// the data folder. An entry's folder is named from a digest of the address, never from the
// address itself; it holds the bundle file and the bundle's extracted assets. Storing a
// version removes the other versions of the same address. A bundle is checked before it is
// stored and again before each open (size against the manifest and the cap, SHA-256
// against the manifest); one that fails is refused with a logged error and deleted.
class BundleCache {
public:
    static constexpr std::uint64_t MaximumBundleBytes = std::uint64_t{128} * 1024 * 1024;

    explicit BundleCache(std::filesystem::path root = DefaultRoot());
    // "bundles" under the data folder.
    static std::filesystem::path DefaultRoot();

    // The cache folder exists (made when missing; a failure is logged once).
    bool Ready() const;
    const std::filesystem::path& Root() const { return root; }

    bool IsCached(const std::string& url, int version) const;
    // Checks, stores and opens downloaded bytes.
    BundleStoreOutcome Store(const std::string& url, int version,
                             std::span<const std::uint8_t> bytes, const BundleChecksum& expected,
                             const std::string& label);
    // Checks and opens the cached copy.
    Result<std::shared_ptr<ContentBundle>> OpenCached(const std::string& url, int version,
                                                      const BundleChecksum& expected,
                                                      const std::string& label);
    // The bundle from the cache when it holds this version, else downloaded through the
    // transport into it.
    std::shared_ptr<BundleRequest> Request(const std::string& url, int version,
                                           const BundleChecksum& expected, std::string label,
                                           WebFetch& transport);

    static Status Check(std::span<const std::uint8_t> bytes, const BundleChecksum& expected);

private:
    std::filesystem::path AddressFolder(const std::string& url) const;
    std::filesystem::path EntryFolder(const std::string& url, int version) const;
    Result<std::shared_ptr<ContentBundle>> CheckAndOpen(const std::filesystem::path& entry,
                                                        std::span<const std::uint8_t> bytes,
                                                        const BundleChecksum& expected,
                                                        const std::string& label);
    void Discard(const std::filesystem::path& entry, const std::string& label,
                 const std::string& why);

    std::filesystem::path root;
    mutable bool reportedUnready = false;
};

}  // namespace Engine
