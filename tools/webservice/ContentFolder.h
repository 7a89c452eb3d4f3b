#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "engine/Services/JsonReadContext.h"

namespace WebService {

// The downloadable content the service hands out: a packed folder holding the content
// manifest ("asset_manifest.json") and the bundle files it lists. Bundle files are known
// only through the manifest; a name from a request is looked up in that index and never
// becomes part of a path.
class ContentFolder {
public:
    static constexpr const char* ManifestFileName = "asset_manifest.json";

    struct BundleFile {
        std::filesystem::path path;
        std::uint64_t size = 0;
    };

    // Reads the manifest of the folder; a missing or unreadable one leaves no content (and
    // says why on standard error).
    explicit ContentFolder(const std::filesystem::path& folder);

    bool HasManifest() const { return manifest.has_value(); }
    // The manifest with every bundle address under `bundlesBase` ("http://host:port/bundles");
    // sizes and digests stay as packed. Nullopt without content.
    std::optional<std::string> ManifestFor(const std::string& bundlesBase) const;
    // The bundle file served under this name, if the manifest lists it.
    const BundleFile* Find(const std::string& fileName) const;

private:
    std::optional<Engine::JsonNode> manifest;
    std::map<std::string, BundleFile> bundles;  // by the file name of its address
};

}  // namespace WebService
