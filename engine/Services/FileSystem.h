#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Services/Result.h"

namespace Engine {

// The persistent data folder and whole-file access. Names that come from outside (record
// ids, dataset names, file names from a server) must go through ChildPath, which refuses
// anything that could leave the folder it is joined to.
class FileSystem {
public:
    static constexpr std::size_t DefaultMaxRead = std::size_t{256} * 1024 * 1024;

    // The data folder: TAVRIN_DATA_DIR when set, else $XDG_DATA_HOME/tavrin (when absolute),
    // else ~/.local/share/tavrin, unless SetDataFolder chose one. Created when missing (a
    // failure is logged and the path still returned).
    static std::filesystem::path DataFolder();
    // Overrides the data folder (tests); nullopt goes back to the environment's choice.
    static void SetDataFolder(std::optional<std::filesystem::path> folder);

    // False for "", ".", "..", names longer than 255 bytes, and names holding "/", "\",
    // NUL or any other control character.
    static bool IsSafeFileName(std::string_view name);
    // folder / name for a safe name; an unsafe one is refused (nullopt) and logged.
    static std::optional<std::filesystem::path> ChildPath(const std::filesystem::path& folder,
                                                          std::string_view name);

    static Result<std::vector<std::uint8_t>> ReadFile(const std::filesystem::path& path,
                                                      std::size_t maxBytes = DefaultMaxRead);
    static Result<std::string> ReadText(const std::filesystem::path& path,
                                        std::size_t maxBytes = DefaultMaxRead);

    // Replaces the whole file atomically: the bytes go to a temporary file in the same folder,
    // are flushed to disk and then renamed over the target, so a reader sees the old or the
    // new content, never a mix. mode sets the permission bits (0600 for secrets) before any
    // byte is written; without it a replaced file keeps its mode and a new one gets 0666
    // less the umask. The folder must exist.
    static Status WriteFile(const std::filesystem::path& path, std::span<const std::uint8_t> bytes,
                            std::optional<unsigned> mode = std::nullopt);
    static Status WriteText(const std::filesystem::path& path, std::string_view text,
                            std::optional<unsigned> mode = std::nullopt);
    // Creates the file with the bytes only when no file of that name exists, atomically:
    // of several writers exactly one succeeds. Returns false (no error) when it existed.
    static Result<bool> WriteFileIfAbsent(const std::filesystem::path& path,
                                          std::span<const std::uint8_t> bytes,
                                          std::optional<unsigned> mode = std::nullopt);

    static bool Exists(const std::filesystem::path& path);
    static bool IsFile(const std::filesystem::path& path);
    static bool IsDirectory(const std::filesystem::path& path);
    static Status CreateDirectories(const std::filesystem::path& path);

    // Names of the regular files / folders directly in the folder, sorted; symbolic links
    // are left out; a missing folder gives an empty list.
    static std::vector<std::string> ListFiles(const std::filesystem::path& folder);
    static std::vector<std::string> ListFolders(const std::filesystem::path& folder);

    // No error when the file is already gone.
    static Status DeleteFile(const std::filesystem::path& path);
    // The folder with everything below it (links are removed, not followed); no error when
    // it is already gone.
    static Status DeleteDirectory(const std::filesystem::path& path);

    // Last modification time in whole Unix seconds (UTC).
    static std::optional<std::int64_t> LastWriteUnixSeconds(const std::filesystem::path& path);
    // Sets the last modification time (whole Unix seconds, UTC).
    static Status SetLastWriteUnixSeconds(const std::filesystem::path& path, std::int64_t seconds);
    static Status SetFileMode(const std::filesystem::path& path, unsigned mode);
};

}  // namespace Engine
