/*
 * Walks the content folder once and keeps a two-level map from category to name to file path. The
 * constructor does the scan, and the other methods only read the map, so files added later are not
 * seen. Scan problems are logged, not thrown: a missing folder simply gives an empty index. File
 * contents are not cached; ReadText goes to the disk on each call.
 */
#include "engine/Services/ContentIndex.h"

#include <fmt/format.h>
#include <cstdlib>
#include <system_error>

#include "engine/Core/Log.h"
#include "engine/Services/FileSystem.h"

namespace Engine {

namespace fs = std::filesystem;

namespace {

bool IsHidden(const fs::path& path) {
    const std::string name = path.filename().string();
    return !name.empty() && name.front() == '.';
}

// Notes for the people who edit the content, written beside the data they describe.
bool IsNote(const fs::path& path) {
    return path.extension() == ".md";
}

}  // namespace

ContentIndex::ContentIndex(fs::path root) : root(std::move(root)) {
    Scan();
}

// The static is built on the first call, and C++ makes that initialization thread-safe. A later
// change to the environment variable does not move this index.
const ContentIndex& ContentIndex::Instance() {
    static const ContentIndex index(DefaultRoot());
    return index;
}

fs::path ContentIndex::DefaultRoot() {
    // A variable that is set but empty counts as not set.
    if (const char* dir = std::getenv("TAVRIN_CONTENT_DIR"); dir && *dir) {
        return dir;
    }
    return TAVRIN_DEFAULT_CONTENT_DIR;
}

void ContentIndex::Scan() {
    std::error_code error;
    if (!fs::is_directory(root, error)) {
        Log::Warning("The content folder {} does not exist; no built-in content", root.string());
        return;
    }
    fs::recursive_directory_iterator it(root, fs::directory_options::none, error);
    if (error) {
        Log::Error("Cannot read the content folder {}: {}", root.string(), error.message());
        return;
    }
    std::size_t files = 0;
    for (; it != fs::recursive_directory_iterator(); it.increment(error)) {
        if (error) {
            Log::Error("Cannot read the content folder {}: {}", root.string(), error.message());
            break;
        }
        const fs::directory_entry& entry = *it;
        // Asks about the entry itself, not what it points to. A symbolic link is thus neither a
        // regular file nor a folder here and is left out.
        const fs::file_status status = entry.symlink_status(error);
        if (error || IsHidden(entry.path())) {
            if (!error && fs::is_directory(status)) {
                // Skipping the folder's own entry is not enough, as the walk would still go into
                // it; this keeps it out.
                it.disable_recursion_pending();
            }
            continue;
        }
        if (!fs::is_regular_file(status) || IsNote(entry.path())) {
            continue;
        }
        // With the root removed, "UI/Menus/main.json" gives category "UI/Menus" and name "main". A
        // file directly in the root gets the empty category.
        const fs::path relative = entry.path().lexically_relative(root);
        const std::string category = relative.parent_path().generic_string();
        const std::string name = relative.filename().stem().string();
        // Created only when a file is about to be indexed, so folders holding nothing but notes or
        // hidden files do not appear as categories.
        auto& names = categories[category];
        const auto [slot, added] = names.emplace(name, entry.path());
        if (!added) {
            // Keep one of the two deterministically: the smaller file name.
            const fs::path& kept = std::min(slot->second, entry.path());
            // Folder order is up to the file system, so keeping whichever came first could differ
            // between machines. Of "a.json" and "a.txt" the first is kept, in whichever order they
            // turn up.
            Log::Warning("Content {}/{} exists twice ({} and {}); using {}", category, name,
                         slot->second.filename().string(), entry.path().filename().string(),
                         kept.filename().string());
            slot->second = kept;
        }
        ++files;
    }
    Log::Info("Content index: {} files in {} categories under {}", files, categories.size(),
              root.string());
}

std::optional<fs::path> ContentIndex::Find(std::string_view category, std::string_view name) const {
    const auto group = categories.find(category);
    if (group == categories.end()) {
        return std::nullopt;
    }
    const auto found = group->second.find(name);
    if (found == group->second.end()) {
        return std::nullopt;
    }
    return found->second;
}

// The limit is handed on to FileSystem::ReadText. An unknown name fails before any file is
// touched.
Result<std::string> ContentIndex::ReadText(std::string_view category, std::string_view name,
                                           std::size_t maxBytes) const {
    const auto path = Find(category, name);
    if (!path) {
        return Result<std::string>::Failure(
            fmt::format("No built-in content {:?} in {:?}", name, category));
    }
    return FileSystem::ReadText(*path, maxBytes);
}

std::vector<std::string> ContentIndex::Categories() const {
    std::vector<std::string> names;
    for (const auto& [category, files] : categories) {
        names.push_back(category);
    }
    return names;
}

// An unknown category gives an empty list, just as lookups in it find nothing.
std::vector<std::string> ContentIndex::Names(std::string_view category) const {
    std::vector<std::string> names;
    const auto group = categories.find(category);
    if (group != categories.end()) {
        for (const auto& [name, path] : group->second) {
            names.push_back(name);
        }
    }
    return names;
}

}  // namespace Engine
