#pragma once

#include <cstddef>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Services/Result.h"

namespace Engine {

// The built-in content folder as an index from (category, name) to a file, made by scanning
// the folder once. A category is a sub-folder's path relative to the root with "/" between
// folders ("Data", "UI/Menus"; "" for files directly in the root); a name is a file's name
// without its last extension ("names-male" for Data/names-male.json). Lookups match exactly
// and never build a path from the text they are given. Hidden files and folders (starting
// with "."), symbolic links and notes (Markdown files, ".md") are left out.
class ContentIndex {
public:
    static constexpr std::size_t DefaultMaxRead = std::size_t{64} * 1024 * 1024;

    explicit ContentIndex(std::filesystem::path root);

    // The index of DefaultRoot(), built on first use.
    static const ContentIndex& Instance();
    // TAVRIN_CONTENT_DIR when set, else the build's default content folder.
    static std::filesystem::path DefaultRoot();

    std::optional<std::filesystem::path> Find(std::string_view category,
                                              std::string_view name) const;
    Result<std::string> ReadText(std::string_view category, std::string_view name,
                                 std::size_t maxBytes = DefaultMaxRead) const;

    std::vector<std::string> Categories() const;
    // The names of one category, sorted.
    std::vector<std::string> Names(std::string_view category) const;
    const std::filesystem::path& Root() const { return root; }

private:
    void Scan();

    std::filesystem::path root;
    std::map<std::string, std::map<std::string, std::filesystem::path, std::less<>>, std::less<>>
        categories;
};

}  // namespace Engine
