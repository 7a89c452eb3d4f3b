/*
 * Keeps downloaded bundles on disk, in a folder per address with a version folder inside that
 * holds the bundle file and its assets. Request is the way in: it opens a cached copy at once, or
 * starts a download whose bytes come back through Store. Both routes end in CheckAndOpen, and an
 * entry whose bytes fail the check or the opening is deleted there, so a later request downloads
 * it again.
 */
#include "engine/Services/BundleCache.h"

#include <fmt/format.h>

#include "engine/Core/Log.h"
#include "engine/Services/BundleRequest.h"
#include "engine/Services/Digest.h"
#include "engine/Services/FileSystem.h"
#include "engine/Services/WebFetch.h"

namespace Engine {

namespace fs = std::filesystem;

namespace {
constexpr const char* kBundleFile = "bundle";
constexpr const char* kAssetsFolder = "assets";

std::string VersionFolder(int version) {
    return fmt::format("v{}", version);
}
}  // namespace

BundleCache::BundleCache(fs::path root) : root(std::move(root)) {}

fs::path BundleCache::DefaultRoot() {
    return FileSystem::DataFolder() / "bundles";
}

// Each call tries again to make a missing folder; the mutable flag only keeps the error from being
// logged more than once.
bool BundleCache::Ready() const {
    if (FileSystem::IsDirectory(root)) {
        return true;
    }
    if (auto made = FileSystem::CreateDirectories(root); !made) {
        if (!reportedUnready) {
            Log::Error("The bundle cache {} cannot be made: {}", root.string(), made.Error());
            reportedUnready = true;
        }
        return false;
    }
    return true;
}

// Forty hexadecimal digits keep 160 bits of the digest, which gives a name of fixed length with no
// path characters, whatever the address contains.
fs::path BundleCache::AddressFolder(const std::string& url) const {
    return root / Digest::Sha256Hex(std::string_view(url)).substr(0, 40);
}

fs::path BundleCache::EntryFolder(const std::string& url, int version) const {
    return AddressFolder(url) / VersionFolder(version);
}

// Tests only that the file exists; its contents are checked when OpenCached reads it.
bool BundleCache::IsCached(const std::string& url, int version) const {
    return FileSystem::IsFile(EntryFolder(url, version) / kBundleFile);
}

// The cheap size tests come first, so the digest is computed only for bytes of the right length.
// The cap holds even when the manifest names a larger size.
Status BundleCache::Check(std::span<const std::uint8_t> bytes, const BundleChecksum& expected) {
    if (bytes.size() > MaximumBundleBytes) {
        return Status::Failure(fmt::format("{} bytes is more than the cap of {} bytes",
                                           bytes.size(), MaximumBundleBytes));
    }
    if (bytes.size() != expected.size) {
        return Status::Failure(
            fmt::format("{} bytes where the manifest says {}", bytes.size(), expected.size));
    }
    if (Digest::Sha256Hex(bytes) != expected.sha256) {
        return Status::Failure("its SHA-256 differs from the manifest's");
    }
    return Status::Success();
}

// Removes the whole version folder, so the bundle file and its extracted assets go together. A
// failed removal is logged and not passed on to the caller.
void BundleCache::Discard(const fs::path& entry, const std::string& label, const std::string& why) {
    Log::Error("Content bundle '{}' refused: {}; removed from the cache", label, why);
    if (auto removed = FileSystem::DeleteDirectory(entry); !removed) {
        Log::Error("Cannot remove {}: {}", entry.string(), removed.Error());
    }
}

Result<std::shared_ptr<ContentBundle>> BundleCache::CheckAndOpen(
    const fs::path& entry, std::span<const std::uint8_t> bytes, const BundleChecksum& expected,
    const std::string& label) {
    using Opened = Result<std::shared_ptr<ContentBundle>>;
    // OpenCached relies on this check, as the file may have changed since it was stored; for Store
    // it is a second pass over the same bytes.
    if (auto checked = Check(bytes, expected); !checked) {
        Discard(entry, label, checked.Error());
        return Opened::Failure(checked.Error());
    }
    auto opened = ContentBundle::Open(bytes, entry / kAssetsFolder, label);
    // Bytes can match the manifest and still not open as a bundle; that entry is dropped too.
    if (!opened) {
        Discard(entry, label, opened.Error());
    }
    return opened;
}

BundleStoreOutcome BundleCache::Store(const std::string& url, int version,
                                      std::span<const std::uint8_t> bytes,
                                      const BundleChecksum& expected, const std::string& label) {
    const fs::path entry = EntryFolder(url, version);
    // Comes before the older versions are removed, so a bad download does not cost the address its
    // other versions. Any entry already held for this same version is discarded, though.
    if (auto checked = Check(bytes, expected); !checked) {
        Discard(entry, label, checked.Error());
        return {nullptr, checked.Error(), false};
    }
    // Other versions of this address are stale once a new one arrives.
    for (const std::string& other : FileSystem::ListFolders(AddressFolder(url))) {
        if (other != VersionFolder(version)) {
            (void)FileSystem::DeleteDirectory(AddressFolder(url) / other);
        }
    }
    // From here, a folder or file that cannot be written returns true as the last value, which
    // sets it apart from a refused bundle.
    if (auto made = FileSystem::CreateDirectories(entry); !made) {
        return {nullptr, made.Error(), true};
    }
    // A partly written file must not stay behind, because IsCached goes by the file's presence
    // alone.
    if (auto written = FileSystem::WriteFile(entry / kBundleFile, bytes); !written) {
        (void)FileSystem::DeleteDirectory(entry);
        return {nullptr, written.Error(), true};
    }
    auto opened = CheckAndOpen(entry, bytes, expected, label);
    if (!opened) {
        return {nullptr, opened.Error(), false};
    }
    return {std::move(opened).Value(), {}, false};
}

Result<std::shared_ptr<ContentBundle>> BundleCache::OpenCached(const std::string& url, int version,
                                                               const BundleChecksum& expected,
                                                               const std::string& label) {
    const fs::path entry = EntryFolder(url, version);
    auto bytes = FileSystem::ReadFile(entry / kBundleFile, MaximumBundleBytes + 1);
    // An unreadable file is treated like a bad one: its entry is removed, so the next request does
    // not meet it again.
    if (!bytes) {
        Discard(entry, label, bytes.Error());
        return Result<std::shared_ptr<ContentBundle>>::Failure(bytes.Error());
    }
    return CheckAndOpen(entry, bytes.Value(), expected, label);
}

std::shared_ptr<BundleRequest> BundleCache::Request(const std::string& url, int version,
                                                    const BundleChecksum& expected,
                                                    std::string label, WebFetch& transport) {
    // The request returned here is already finished, whether or not the copy opened; a failure is
    // reported through it and no download is started in its place.
    if (IsCached(url, version)) {
        return std::make_shared<BundleRequest>(OpenCached(url, version, expected, label));
    }
    FetchRequest request;
    request.url = url;
    request.timeoutSeconds = 0;  // a large bundle may take long; progress shows it moving
    // The smaller limit wins: a manifest size of 200 MiB still gives 128 MiB, and one of 5 MiB
    // gives 5 MiB.
    request.maxBytes = static_cast<std::size_t>(std::min(expected.size, MaximumBundleBytes));
    // The request keeps a pointer to this cache and stores through it later, so the cache must
    // outlive the request.
    return std::make_shared<BundleRequest>(transport.Fetch(request), *this, url, version, expected,
                                           std::move(label));
}

}  // namespace Engine
