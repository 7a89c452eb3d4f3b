/*
 * Opens a downloaded archive, checks it fully in memory and then serves its scenes, templates and
 * assets. Open runs ReadEntries, ReadIndex and CheckAgainstIndex in that order, and only then
 * touches the disk: scene and template documents stay in memory, other entries become numbered
 * files. Loading a scene first registers the bundle's templates with the scene manager, and both
 * actions are recorded. Unload uses those records to undo only what this bundle did, then empties
 * the maps. The `loaded` flag goes from true to false once and guards the lookups.
 */
#include "engine/Services/ContentBundle.h"

#include <archive.h>
#include <archive_entry.h>
#include <fmt/format.h>

#include <algorithm>
#include <set>

#include "engine/Core/Log.h"
#include "engine/Services/Digest.h"
#include "engine/Services/FileSystem.h"

namespace Engine {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kMaximumPathBytes = 200;
constexpr std::array<std::string_view, 3> kDataExtensions = {".json", ".png", ".txt"};

struct ArchiveCloser {
    void operator()(archive* a) const { archive_read_free(a); }
};

// What the index claims about one entry. CheckAgainstIndex compares it with the bytes that were
// really read.
struct IndexEntry {
    std::uint64_t size = 0;
    std::string sha256;
};

using Entries = std::map<std::string, std::vector<std::uint8_t>, std::less<>>;

// libarchive may have no message to give (a stream cut short, for one): never format a null.
std::string ArchiveError(archive* reader, std::string_view fallback) {
    const char* error = archive_error_string(reader);
    return error ? std::string(error) : std::string(fallback);
}

// Plain ASCII ranges, so the answer does not change with the locale. "/" is absent because
// IsSafeEntryPath splits the path at it first.
bool IsEntryCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
           c == '_' || c == '-' || c == ' ';
}

bool StartsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

// Takes the text from the last dot of the whole path, dot included, and does not stop at a folder.
// "a.b/c" therefore gives ".b/c", which matches no data extension, so such a path is refused.
std::string_view Extension(std::string_view path) {
    const auto dot = path.rfind('.');
    return dot == std::string_view::npos ? std::string_view{} : path.substr(dot);
}

// Gives the key under which an asset is found: "Kits/helmet-red.png" becomes "Kits/helmet-red". A
// path without a dot comes back unchanged.
std::string_view WithoutExtension(std::string_view path) {
    return path.substr(0, path.size() - Extension(path).size());
}

// Every entry of the archive, read whole and bounded by the limits.
Result<Entries> ReadEntries(std::span<const std::uint8_t> bytes,
                            const ContentBundle::Limits& limits) {
    std::unique_ptr<archive, ArchiveCloser> reader(archive_read_new());
    if (!reader) {
        return Result<Entries>::Failure("cannot start reading the archive");
    }
    archive_read_support_filter_gzip(reader.get());
    archive_read_support_format_tar(reader.get());
    // The reader works directly on the caller's bytes, so they must stay alive until the reader is
    // freed at the end of this function.
    if (archive_read_open_memory(reader.get(), bytes.data(), bytes.size()) != ARCHIVE_OK) {
        return Result<Entries>::Failure(
            fmt::format("not a bundle archive: {}", ArchiveError(reader.get(), "unreadable")));
    }
    Entries entries;
    std::size_t total = 0;
    archive_entry* entry = nullptr;
    for (;;) {
        const int status = archive_read_next_header(reader.get(), &entry);
        if (status == ARCHIVE_EOF) {
            break;
        }
        // A mere warning from libarchive also counts as corrupt: only a plain OK lets the entry
        // through.
        if (status != ARCHIVE_OK) {
            return Result<Entries>::Failure(fmt::format(
                "corrupt archive: {}", ArchiveError(reader.get(), "unreadable header")));
        }
        const char* rawPath = archive_entry_pathname(entry);
        const std::string path = rawPath ? rawPath : "";
        // Folder entries are skipped before the name check. They carry no data, are not counted
        // against the limits, and nothing is created from their names.
        if (archive_entry_filetype(entry) == AE_IFDIR) {
            continue;
        }
        // A hard link in a tar can be reported as a regular file, so the file type alone is not
        // enough and both link targets are asked for too.
        if (archive_entry_filetype(entry) != AE_IFREG || archive_entry_hardlink(entry) ||
            archive_entry_symlink(entry)) {
            return Result<Entries>::Failure(fmt::format("entry {:?} is not a plain file", path));
        }
        // IsSafeEntryPath refuses the index's name, so the index has to be let through by name
        // here.
        if (path != ContentBundle::IndexName && !ContentBundle::IsSafeEntryPath(path)) {
            return Result<Entries>::Failure(fmt::format("entry name {:?} is not allowed", path));
        }
        if (entries.contains(path)) {
            return Result<Entries>::Failure(fmt::format("entry {:?} appears twice", path));
        }
        // Checked before any data of the entry is read. The index takes one of the places: with
        // the default 4096, at most 4095 other entries fit.
        if (entries.size() >= limits.maxEntries) {
            return Result<Entries>::Failure("too many entries");
        }
        // The header's size is not trusted: the data is read in pieces against the limits.
        std::vector<std::uint8_t> data;
        std::array<std::uint8_t, 64 * 1024> buffer{};
        for (;;) {
            const la_ssize_t got = archive_read_data(reader.get(), buffer.data(), buffer.size());
            if (got < 0) {
                return Result<Entries>::Failure(
                    fmt::format("corrupt archive at {:?}: {}", path,
                                ArchiveError(reader.get(), "data cut short")));
            }
            if (got == 0) {
                break;
            }
            const auto size = static_cast<std::size_t>(got);
            // Tested before the piece is stored, so memory stays within the limits apart from the
            // buffer. `total` holds only finished entries, which is why the current one is added.
            // With 250 MiB finished and 6 MiB of this entry read, one more byte passes the default
            // 256 MiB and the bundle is refused.
            if (data.size() + size > limits.maxEntryBytes ||
                total + data.size() + size > limits.maxTotalBytes) {
                return Result<Entries>::Failure(fmt::format("entry {:?} is too large", path));
            }
            data.insert(data.end(), buffer.begin(), buffer.begin() + got);
        }
        total += data.size();
        entries.emplace(path, std::move(data));
    }
    return Result<Entries>::Success(std::move(entries));
}

// The index: path -> size and SHA-256.
Result<std::map<std::string, IndexEntry, std::less<>>> ReadIndex(const Entries& entries) {
    using IndexMap = std::map<std::string, IndexEntry, std::less<>>;
    // Looked up by string_view without making a string, which the map's std::less<> allows.
    const auto found = entries.find(ContentBundle::IndexName);
    if (found == entries.end()) {
        return Result<IndexMap>::Failure("the archive has no index");
    }
    // With exceptions turned off, malformed JSON gives a discarded value. That is not an object,
    // so the next test refuses it too.
    const auto document = nlohmann::json::parse(found->second, nullptr, false);
    if (!document.is_object() || !document.contains("entries") || !document["entries"].is_array()) {
        return Result<IndexMap>::Failure("the index is not a list of entries");
    }
    IndexMap index;
    for (const auto& item : document["entries"]) {
        // Each key is tested for presence before it is read, as a const JSON object must not be
        // indexed with a missing key. The unsigned test refuses negative and fractional sizes, so
        // reading the size as 64-bit unsigned cannot wrap.
        if (!item.is_object() || !item.contains("path") || !item["path"].is_string() ||
            !item.contains("size") || !item["size"].is_number_unsigned() ||
            !item.contains("sha256") || !item["sha256"].is_string()) {
            return Result<IndexMap>::Failure("an index entry lacks its path, size or SHA-256");
        }
        const auto path = item["path"].get<std::string>();
        // emplace does not overwrite, so a second entry with the same path shows up as a failed
        // insertion.
        if (!index
                 .emplace(path, IndexEntry{item["size"].get<std::uint64_t>(),
                                           item["sha256"].get<std::string>()})
                 .second) {
            return Result<IndexMap>::Failure(fmt::format("{:?} is indexed twice", path));
        }
    }
    return Result<IndexMap>::Success(std::move(index));
}

// Compares in both directions. The first loop finds entries that are unlisted or altered, the
// second finds listed paths with no entry. The index is skipped because it cannot contain its own
// hash.
Status CheckAgainstIndex(const Entries& entries,
                         const std::map<std::string, IndexEntry, std::less<>>& index) {
    for (const auto& [path, data] : entries) {
        if (path == ContentBundle::IndexName) {
            continue;
        }
        const auto listed = index.find(path);
        if (listed == index.end()) {
            return Status::Failure(fmt::format("{:?} is not in the index", path));
        }
        // The cheap size test comes first, so data of the wrong length is never hashed. Hashes are
        // compared as text, so the index must write them in the same form as Digest::Sha256Hex.
        if (listed->second.size != data.size() ||
            listed->second.sha256 != Digest::Sha256Hex(data)) {
            return Status::Failure(fmt::format("{:?} does not match the index", path));
        }
    }
    for (const auto& [path, entry] : index) {
        if (!entries.contains(path)) {
            return Status::Failure(fmt::format("{:?} is indexed but missing", path));
        }
    }
    return Status::Success();
}

}  // namespace

// Checks the path part by part between slashes and then its extension. BundleWriter::Pack uses the
// same function, so what is packed and what is opened follow one rule.
bool ContentBundle::IsSafeEntryPath(std::string_view path) {
    if (path.empty() || path.size() > kMaximumPathBytes || path == IndexName) {
        return false;
    }
    std::size_t start = 0;
    // The test is `<=` so that a trailing slash yields one last, empty part: for "a/" the second
    // round starts at 2, the length, and is refused. For "Kits/a.png" the parts end at 4 and 10,
    // then start becomes 11 and the loop stops.
    while (start <= path.size()) {
        const auto end = std::min(path.find('/', start), path.size());
        const std::string_view part = path.substr(start, end - start);
        // An empty part covers a leading slash and doubled slashes. A leading dot covers "." and
        // "..", so no path can climb out of its folder.
        if (part.empty() || part.front() == '.' || part.back() == ' ' ||
            !std::all_of(part.begin(), part.end(), IsEntryCharacter)) {
            return false;
        }
        start = end + 1;
    }
    // The extension is compared exactly, so ".PNG" is refused where ".png" passes.
    const auto extension = Extension(path);
    return WithoutExtension(path).size() > 0 && path.back() != '/' &&
           WithoutExtension(path).back() != '/' &&
           std::find(kDataExtensions.begin(), kDataExtensions.end(), extension) !=
               kDataExtensions.end();
}

Result<std::shared_ptr<ContentBundle>> ContentBundle::Open(std::span<const std::uint8_t> archive,
                                                           const fs::path& extractFolder,
                                                           std::string label, Limits limits) {
    using Opened = Result<std::shared_ptr<ContentBundle>>;
    // All checks come before the folder is emptied, so an archive that fails them leaves the files
    // of an earlier extraction in place. A failure after that point can leave the folder partly
    // filled.
    auto entries = ReadEntries(archive, limits);
    if (!entries) {
        return Opened::Failure(entries.Error());
    }
    const auto index = ReadIndex(entries.Value());
    if (!index) {
        return Opened::Failure(index.Error());
    }
    if (auto checked = CheckAgainstIndex(entries.Value(), index.Value()); !checked) {
        return Opened::Failure(checked.Error());
    }
    // The constructor is private, so std::make_shared cannot reach it.
    std::shared_ptr<ContentBundle> bundle(new ContentBundle());
    bundle->label = std::move(label);
    if (auto cleared = FileSystem::DeleteDirectory(extractFolder); !cleared) {
        return Opened::Failure(cleared.Error());
    }
    if (auto made = FileSystem::CreateDirectories(extractFolder); !made) {
        return Opened::Failure(made.Error());
    }
    // Counts only the extracted files; the index, scenes and templates take no number. Entries
    // come in path order, so the same bundle gives the same file names each time.
    std::size_t ordinal = 0;
    for (const auto& [path, data] : entries.Value()) {
        if (path == IndexName) {
            continue;
        }
        const std::string_view stem = WithoutExtension(path);
        // Only a .json file directly inside the folder counts. "scenes/Arena.json" is the scene
        // "Arena", while "scenes/old/Arena.json" and "scenes/notes.txt" are extracted as assets.
        // The search starts after the prefix so that the folder's own slash is not found.
        const bool isScene = StartsWith(path, ScenesFolder) && Extension(path) == ".json" &&
                             stem.find('/', ScenesFolder.size()) == std::string_view::npos;
        const bool isTemplate = StartsWith(path, TemplatesFolder) && Extension(path) == ".json" &&
                                stem.find('/', TemplatesFolder.size()) == std::string_view::npos;
        if (isScene || isTemplate) {
            // Parsed now rather than at load time, so a broken scene or template refuses the
            // bundle as a whole.
            auto document = nlohmann::json::parse(data, nullptr, false);
            if (!document.is_object()) {
                return Opened::Failure(fmt::format("{:?} is not a JSON document", path));
            }
            auto& documents = isScene ? bundle->sceneDocuments : bundle->templateDocuments;
            const auto folder = isScene ? ScenesFolder : TemplatesFolder;
            documents.emplace(std::string(stem.substr(folder.size())), std::move(document));
            continue;
        }
        // A numbered name keeps the extension, which readers of the file may look at.
        const fs::path file = extractFolder / fmt::format("{:05}{}", ordinal++, Extension(path));
        if (auto written = FileSystem::WriteFile(file, data); !written) {
            return Opened::Failure(written.Error());
        }
        // emplace keeps the first of two assets with the same stem. Of "Kits/a.json" and
        // "Kits/a.png" the .json comes first in path order, so "Kits/a" finds that one.
        bundle->assets.emplace(std::string(stem), file);
    }
    return Opened::Success(std::move(bundle));
}

std::vector<std::string> ContentBundle::GetAllScenePaths() const {
    std::vector<std::string> paths;
    if (loaded) {
        for (const auto& [name, document] : sceneDocuments) {
            paths.push_back(std::string(ScenesFolder) + name + ".json");
        }
    }
    return paths;
}

bool ContentBundle::HasScene(std::string_view name) const {
    return loaded && sceneDocuments.contains(name);
}

// The path is good only while the extracted file exists. Unload forgets the paths but does not
// delete the files; opening another bundle into the same folder does.
std::optional<fs::path> ContentBundle::FindAsset(std::string_view name) const {
    if (!loaded) {
        return std::nullopt;
    }
    const auto found = assets.find(name);
    if (found == assets.end()) {
        return std::nullopt;
    }
    return found->second;
}

std::vector<std::string> ContentBundle::AssetNames() const {
    std::vector<std::string> names;
    if (loaded) {
        for (const auto& [name, file] : assets) {
            names.push_back(name);
        }
    }
    return names;
}

// Does its work once per bundle, on the first scene load, so templates of a bundle whose scenes
// are never loaded do not reach the scene manager.
void ContentBundle::RegisterTemplates(SceneManager& scenes) {
    if (templatesRegistered) {
        return;
    }
    templatesRegistered = true;
    for (const auto& [name, document] : templateDocuments) {
        if (scenes.HasTemplate(name)) {
            Log::Warning("Bundle {}: template {} exists already; the bundle's copy is not used",
                         label, name);
            continue;
        }
        scenes.RegisterTemplateData(name, document, label + ": templates/" + name);
        // Only names registered here are recorded. Unload then leaves alone a template of the same
        // name that came from elsewhere.
        registeredTemplates.push_back(name);
    }
}

// Failure is reported through the returned operation, already marked done, so callers can poll it
// in the same way as a real load.
std::shared_ptr<AsyncOperation> ContentBundle::LoadSceneAsync(SceneManager& scenes,
                                                              std::string_view name,
                                                              LoadSceneMode mode) {
    const auto found = sceneDocuments.find(name);
    if (!loaded || found == sceneDocuments.end()) {
        auto failed = std::make_shared<AsyncOperation>();
        failed->failed = true;
        failed->isDone = true;
        failed->error = fmt::format("bundle {} holds no scene {}{}", label, name,
                                    loaded ? "" : " (it was unloaded)");
        Log::Error("Scene load failed: {}", failed->error);
        return failed;
    }
    // Templates go first because the scene's document may instantiate them.
    RegisterTemplates(scenes);
    // Recorded once per name and before the load has finished. A name in this list may therefore
    // not be a loaded scene, which is why Unload asks the scene manager first.
    if (std::find(scenesLoaded.begin(), scenesLoaded.end(), name) == scenesLoaded.end()) {
        scenesLoaded.emplace_back(name);
    }
    return scenes.LoadSceneDataAsync(std::string(name), found->second,
                                     label + ": scenes/" + std::string(name), mode);
}

// A second call does nothing, even with the other flag value. After a call that keeps the scenes,
// this bundle can no longer unload them, because its list of them is cleared.
void ContentBundle::Unload(SceneManager& scenes, bool unloadAllLoadedObjects) {
    if (!loaded) {
        return;
    }
    loaded = false;
    // Unloading of the scenes is requested before their templates are unregistered.
    if (unloadAllLoadedObjects) {
        for (const std::string& name : scenesLoaded) {
            if (scenes.GetSceneByName(name) != nullptr) {
                scenes.UnloadSceneAsync(name);
            }
        }
    }
    for (const std::string& name : registeredTemplates) {
        scenes.UnregisterTemplate(name);
    }
    registeredTemplates.clear();
    scenesLoaded.clear();
    sceneDocuments.clear();
    templateDocuments.clear();
    assets.clear();
}

}  // namespace Engine
