#pragma once

#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/Services/Result.h"

// Builds content bundles and the content manifest from a source folder:
//   content.json   {"bundles": [{"name", "title", "version", "essential", "stealthLoad",
//                    "folder"}], "assets": [{"name", "type", "bundle"}], "kitItems": [...]}
//   <folder>/...   the files of each bundle (hidden files and .md notes are left out)
// Each bundle is written as <name>.bundle; the manifest, "asset_manifest.json", lists them
// under `baseUrl` with their sizes and SHA-256 digests, one "Scenes" asset for every scene
// of a bundle, the assets content.json lists (each checked to exist in its bundle) and the
// kit items as they stand.
class BundlePacker {
public:
    static constexpr const char* ManifestFileName = "asset_manifest.json";

    static Engine::Result<nlohmann::json> Pack(const std::filesystem::path& source,
                                               const std::filesystem::path& output,
                                               const std::string& baseUrl);
    // Checks a packed folder: every bundle the manifest lists is there with its size and
    // SHA-256, and opens as a bundle.
    static Engine::Status Verify(const std::filesystem::path& output);
};
