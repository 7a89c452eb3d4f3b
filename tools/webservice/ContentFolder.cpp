/*
 * Reads a packed content manifest once, at construction, and keeps only the entries whose address
 * ends in the name of a regular file in the folder. The kept manifest and the index of files are
 * built together, so what is advertised can also be found. After that nothing changes, and lookups
 * only read.
 */
#include "tools/webservice/ContentFolder.h"

#include <fmt/format.h>

#include <system_error>

#include "engine/Services/FileSystem.h"
#include "engine/Services/Json.h"

namespace WebService {

namespace {

namespace fs = std::filesystem;

// The last path segment of a bundle address ("http://h/bundles/a.bundle" -> "a.bundle").
std::string FileNameOf(const std::string& url) {
    // Without a slash, or with one at the end, the name is empty; the path is then the folder
    // itself, which is no regular file, so the entry is left out.
    const std::size_t slash = url.rfind('/');
    return slash == std::string::npos ? std::string() : url.substr(slash + 1);
}

}  // namespace

ContentFolder::ContentFolder(const fs::path& folder) {
    auto text = Engine::FileSystem::ReadText(folder / ManifestFileName);
    if (!text) {
        fmt::print(stderr, "content: no manifest in {} ({}); no content is served\n",
                   folder.string(), text.Error());
        return;
    }
    auto parsed = Engine::Json::Parse(text.Value());
    if (!parsed || !parsed.Value().is_object()) {
        fmt::print(stderr, "content: {} is not a content manifest; no content is served\n",
                   (folder / ManifestFileName).string());
        return;
    }
    Engine::JsonNode node = std::move(parsed.Value());
    // Indexing adds a null when the key is absent, and the next step turns it into an empty list:
    // such a manifest is served with no bundles, not refused.
    auto& list = node["remoteAssetBundles"];
    if (list.is_null())
        list = Engine::JsonNode::array();
    if (!list.is_array()) {
        fmt::print(stderr, "content: remoteAssetBundles is not a list; no content is served\n");
        return;
    }
    Engine::JsonNode kept = Engine::JsonNode::array();
    for (auto& bundle : list) {
        const std::string url =
            bundle.is_object() && bundle.value("url", Engine::JsonNode()).is_string()
                ? bundle["url"].get<std::string>()
                : std::string();
        const std::string name = FileNameOf(url);
        std::error_code error;
        const fs::path path = folder / name;
        // The name is tested first, so an unsafe one never reaches the disk. symlink_status does
        // not follow links, so a link is not taken for a regular file. Of two addresses ending in
        // the same file name, the first is kept.
        const bool usable = Engine::FileSystem::IsSafeFileName(name) &&
                            fs::is_regular_file(fs::symlink_status(path, error)) &&
                            !bundles.contains(name);
        if (!usable) {
            fmt::print(stderr, "content: bundle address {:?} names no file of {}; left out\n", url,
                       folder.string());
            continue;
        }
        bundles[name] = BundleFile{path, fs::file_size(path, error)};
        kept.push_back(std::move(bundle));
    }
    // The list is a reference into the node, so it must be replaced before the node is moved away.
    list = std::move(kept);
    manifest = std::move(node);
}

std::optional<std::string> ContentFolder::ManifestFor(const std::string& bundlesBase) const {
    if (!manifest)
        return std::nullopt;
    // Works on a copy, leaving the stored manifest as it was for the next base address.
    Engine::JsonNode served = *manifest;
    for (auto& bundle : served["remoteAssetBundles"])
        bundle["url"] = bundlesBase + "/" + FileNameOf(bundle["url"].get<std::string>());
    // Text that is not valid UTF-8 gets replacement characters; the default handler would throw.
    return served.dump(-1, ' ', false, Engine::JsonNode::error_handler_t::replace);
}

const ContentFolder::BundleFile* ContentFolder::Find(const std::string& fileName) const {
    const auto found = bundles.find(fileName);
    return found == bundles.end() ? nullptr : &found->second;
}

}  // namespace WebService
