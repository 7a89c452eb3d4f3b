/*
 * Finds a file's SHA-1 by path and reuses it only while the file's stamp still matches; otherwise
 * it reads and hashes the file, then stores the result. The mutex covers the map lookups and
 * stores but not the reading, so a slow file blocks no other caller, and two threads may hash the
 * same file at once.
 */
#include "Scripts/Core/DataFileHashes.h"

#include <sys/stat.h>

#include "engine/Services/Digest.h"
#include "engine/Services/FileSystem.h"

namespace Kelm {

std::optional<DataFileHashes::Stamp> DataFileHashes::StampOf(const std::filesystem::path& file) {
    struct stat info {};
    // stat follows symbolic links, so a link to a regular file gets its target's stamp; a folder
    // or a missing path gets none.
    if (::stat(file.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return std::nullopt;
    return Stamp{static_cast<std::uint64_t>(info.st_size),
                 static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec,
                 static_cast<std::uint64_t>(info.st_ino)};
}

std::optional<std::string> DataFileHashes::Sha1(const std::filesystem::path& file) {
    const std::optional<Stamp> before = StampOf(file);
    if (before) {
        std::lock_guard lock(mutex);
        if (auto found = entries.find(file);
            found != entries.end() && found->second.stamp == *before)
            return found->second.sha1;
    }
    auto bytes = Engine::FileSystem::ReadFile(file);
    if (!bytes)
        return std::nullopt;
    std::string sha1 = Engine::Digest::Sha1Hex(bytes.Value());
    // Kept only when the file did not change while it was read.
    if (before && StampOf(file) == before) {
        std::lock_guard lock(mutex);
        entries[file] = {*before, sha1};
    }
    return sha1;
}

std::size_t DataFileHashes::Size() const {
    std::lock_guard lock(mutex);
    return entries.size();
}

}  // namespace Kelm
