#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace Kelm {

// SHA-1s of data files, kept by each file's size, modification time (nanoseconds) and inode,
// so that a sync listing hashes only the files that changed since the last one. Every save
// replaces a file by a new one (new inode and time), which always misses the cache.
// Thread-safe.
class DataFileHashes {
public:
    // The file's SHA-1 as lower-case hex; none when it cannot be read.
    std::optional<std::string> Sha1(const std::filesystem::path& file);
    std::size_t Size() const;

private:
    struct Stamp {
        std::uint64_t size = 0;
        std::int64_t mtimeNs = 0;
        std::uint64_t inode = 0;
        bool operator==(const Stamp&) const = default;
    };
    struct Entry {
        Stamp stamp;
        std::string sha1;
    };
    static std::optional<Stamp> StampOf(const std::filesystem::path& file);

    mutable std::mutex mutex;
    std::map<std::filesystem::path, Entry> entries;
};

}  // namespace Kelm
