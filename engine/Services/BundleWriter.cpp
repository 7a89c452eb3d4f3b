/*
 * Builds a gzip-compressed tar in memory from a list of path and data pairs. Pack sorts the
 * entries, checks their paths, makes an index of sizes and hashes, puts it in front and passes the
 * list to WriteArchive. WriteArchive drives libarchive, whose output comes back piece by piece
 * through Append into one vector. It does not look at paths or the index itself, so those rules
 * hold only for callers that go through Pack.
 */
#include "engine/Services/BundleWriter.h"

#include <archive.h>
#include <archive_entry.h>
#include <fmt/format.h>

#include <algorithm>
#include <memory>

#include <nlohmann/json.hpp>

#include "engine/Services/ContentBundle.h"
#include "engine/Services/Digest.h"

namespace Engine {

namespace {

struct WriterCloser {
    void operator()(archive* a) const { archive_write_free(a); }
};
struct EntryFree {
    void operator()(archive_entry* e) const { archive_entry_free(e); }
};

// libarchive calls this for each block of output. Returning the full length tells it that the
// whole block was taken.
la_ssize_t Append(archive*, void* client, const void* buffer, size_t length) {
    auto& out = *static_cast<std::vector<std::uint8_t>*>(client);
    const auto* bytes = static_cast<const std::uint8_t*>(buffer);
    out.insert(out.end(), bytes, bytes + length);
    return static_cast<la_ssize_t>(length);
}

}  // namespace

Result<std::vector<std::uint8_t>> BundleWriter::WriteArchive(const std::vector<Entry>& entries) {
    using Written = Result<std::vector<std::uint8_t>>;
    // Declared before the writer so that it is destroyed after it: freeing an archive that is
    // still open can flush more bytes through Append into this vector.
    std::vector<std::uint8_t> out;
    std::unique_ptr<archive, WriterCloser> writer(archive_write_new());
    if (!writer || archive_write_add_filter_gzip(writer.get()) != ARCHIVE_OK ||
        archive_write_set_format_pax_restricted(writer.get()) != ARCHIVE_OK ||
        archive_write_open(writer.get(), &out, nullptr, Append, nullptr) != ARCHIVE_OK) {
        return Written::Failure("cannot start writing the archive");
    }
    for (const auto& [path, data] : entries) {
        std::unique_ptr<archive_entry, EntryFree> entry(archive_entry_new());
        archive_entry_set_pathname(entry.get(), path.c_str());
        archive_entry_set_filetype(entry.get(), AE_IFREG);
        archive_entry_set_perm(entry.get(), 0644);
        // A tar header comes before its data, so the size has to be set before the header is
        // written.
        archive_entry_set_size(entry.get(), static_cast<la_int64_t>(data.size()));
        archive_entry_set_mtime(entry.get(), 0, 0);
        // An empty entry is a header alone; the write is skipped because an empty vector may have
        // a null data pointer.
        if (archive_write_header(writer.get(), entry.get()) != ARCHIVE_OK ||
            (!data.empty() && archive_write_data(writer.get(), data.data(), data.size()) !=
                                  static_cast<la_ssize_t>(data.size()))) {
            return Written::Failure(
                fmt::format("cannot write {:?}: {}", path, archive_error_string(writer.get())));
        }
    }
    // Closing writes the end of the tar and the last compressed bytes. Until it succeeds, `out`
    // holds only part of an archive.
    if (archive_write_close(writer.get()) != ARCHIVE_OK) {
        return Written::Failure(archive_error_string(writer.get()));
    }
    return Written::Success(std::move(out));
}

Result<std::vector<std::uint8_t>> BundleWriter::Pack(std::vector<Entry> entries) {
    using Written = Result<std::vector<std::uint8_t>>;
    // Sorting brings equal paths together, so the loop below finds a repeat by looking only at the
    // entry before.
    std::sort(entries.begin(), entries.end(),
              [](const Entry& a, const Entry& b) { return a.first < b.first; });
    nlohmann::json list = nlohmann::json::array();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const auto& [path, data] = entries[i];
        if (!ContentBundle::IsSafeEntryPath(path)) {
            return Written::Failure(fmt::format("{:?} cannot be an entry of a bundle", path));
        }
        if (i > 0 && entries[i - 1].first == path) {
            return Written::Failure(fmt::format("{:?} is given twice", path));
        }
        list.push_back(
            {{"path", path}, {"size", data.size()}, {"sha256", Digest::Sha256Hex(data)}});
    }
    const std::string index = nlohmann::json{{"entries", list}}.dump(1);
    // Added after the loop because the path check refuses the index's own name, which also keeps a
    // caller from supplying an index.
    entries.insert(entries.begin(), Entry{std::string(ContentBundle::IndexName),
                                          std::vector<std::uint8_t>(index.begin(), index.end())});
    return WriteArchive(entries);
}

}  // namespace Engine
