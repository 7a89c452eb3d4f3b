#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/Core/SceneManager.h"
#include "engine/Services/Result.h"

namespace Engine {

// Downloaded content: a gzip-compressed tar archive of data files only, with an index.
//   index.json              {"entries": [{"path": "...", "size": n, "sha256": "..."}, ...]}
//   scenes/<Name>.json      scene documents, loaded by name
//   templates/<Name>.json   template documents the bundle's scenes may instantiate
//   anything else           assets (PNG textures, text, JSON), found by their path
//                           without the extension ("Kits/helmet-red" for Kits/helmet-red.png)
// Every entry must be listed in the index with its size and SHA-256, and every listed entry
// must be there. Entry paths are keys of the index only: assets are written to the
// bundle's own extraction folder under numbered names, never under a name taken from the
// archive. Links, devices and files of any other kind than the data types refuse the bundle.
// Bounds on what one bundle may hold once unpacked.
struct BundleLimits {
    std::size_t maxEntries = 4096;
    std::size_t maxEntryBytes = std::size_t{64} * 1024 * 1024;
    std::size_t maxTotalBytes = std::size_t{256} * 1024 * 1024;
};

class ContentBundle {
public:
    using Limits = BundleLimits;

    static constexpr std::string_view IndexName = "index.json";
    static constexpr std::string_view ScenesFolder = "scenes/";
    static constexpr std::string_view TemplatesFolder = "templates/";

    // Reads the whole archive; assets are extracted into `extractFolder`, which is emptied
    // first. `label` names the bundle in messages.
    static Result<std::shared_ptr<ContentBundle>> Open(std::span<const std::uint8_t> archive,
                                                       const std::filesystem::path& extractFolder,
                                                       std::string label, Limits limits = {});

    // Relative, "/"-separated, of letters, digits, ".", "_", "-" and " " only, no part
    // empty or starting with ".", and ending in .json, .png or .txt.
    static bool IsSafeEntryPath(std::string_view path);

    const std::string& Label() const { return label; }
    // False once unloaded: nothing can be found or loaded from it any more.
    bool IsLoaded() const { return loaded; }

    // The scene entries ("scenes/Name.json"), sorted.
    std::vector<std::string> GetAllScenePaths() const;
    bool HasScene(std::string_view name) const;
    // The extracted file of an asset; none when the bundle holds no such asset.
    std::optional<std::filesystem::path> FindAsset(std::string_view name) const;
    std::vector<std::string> AssetNames() const;

    // Loads one of its scenes by name (the scene's name is its file stem). Its templates
    // are registered first, except where a template of that name exists already. A scene
    // it does not hold, or a bundle that was unloaded, gives a failed operation.
    std::shared_ptr<AsyncOperation> LoadSceneAsync(SceneManager& scenes, std::string_view name,
                                                   LoadSceneMode mode = LoadSceneMode::Additive);

    // Releases the bundle's data and its templates. With `unloadAllLoadedObjects` the scenes
    // loaded from it are unloaded too; without, they stay as they are.
    void Unload(SceneManager& scenes, bool unloadAllLoadedObjects);

private:
    ContentBundle() = default;
    void RegisterTemplates(SceneManager& scenes);

    std::string label;
    bool loaded = true;
    std::map<std::string, nlohmann::json, std::less<>> sceneDocuments;
    std::map<std::string, nlohmann::json, std::less<>> templateDocuments;
    std::map<std::string, std::filesystem::path, std::less<>> assets;
    std::vector<std::string> registeredTemplates;
    std::vector<std::string> scenesLoaded;
    bool templatesRegistered = false;
};

}  // namespace Engine
