/*
 * Turns the text of a sync manifest into a sorted list of entries, or refuses the whole of it.
 * Events gets the JSON parser's callbacks one by one and keeps only its place: how many objects it
 * is in, the names on the way there and the entry being filled. A callback that returns false ends
 * the parse, so a bad value is refused where it stands. Read then checks that the top object was
 * closed, sorts what was collected and looks for repeats, which Events does not notice.
 */
#include "tools/webservice/ManifestReader.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace WebService {

namespace {

bool IsSha1Hex(std::string_view text) {
    if (text.size() != 40)
        return false;
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// The parser's events, followed through three levels of objects: datasets, files and the
// fields of one file. Any value under a field other than mtime and sha1 is skipped whole.
class Events : public nlohmann::json_sax<nlohmann::json> {
public:
    Events(std::int64_t latestMtime, std::size_t maxFiles)
        : latestMtime(latestMtime), maxFiles(maxFiles) {}

    std::vector<ManifestEntry> entries;
    // Depth counts the manifest's own objects: 0 outside, 1 among datasets, 2 among files, 3 among
    // one file's fields. An empty object ends at depth 0 with seenTop set and is a complete
    // manifest with no entries.
    bool Complete() const { return depth == 0 && seenTop; }

    bool null() override { return Other(); }
    bool boolean(bool) override { return Other(); }
    // The parser sends negative whole numbers here and the others to number_unsigned; 1.0 or 1e3
    // goes to number_float, so as an mtime it is refused.
    bool number_integer(number_integer_t value) override {
        if (skip > 0 || depth != 3 || field != "mtime")
            return Other();
        return Mtime(value >= 0 && value <= latestMtime, value);
    }
    bool number_unsigned(number_unsigned_t value) override {
        if (skip > 0 || depth != 3 || field != "mtime")
            return Other();
        // Compared as unsigned before the value is used, so a number beyond the signed range is
        // refused instead of turning negative.
        return Mtime(value <= static_cast<std::uint64_t>(latestMtime),
                     static_cast<std::int64_t>(value));
    }
    bool number_float(number_float_t, const string_t&) override { return Other(); }
    bool string(string_t& value) override {
        if (skip > 0 || depth != 3 || field != "sha1")
            return Other();
        if (!IsSha1Hex(value))
            return false;
        entry.sha1 = std::move(value);
        sawSha1 = true;
        return true;
    }
    bool binary(binary_t&) override { return Other(); }
    bool start_object(std::size_t) override {
        if (skip > 0 || depth == 3)
            return Nested();
        if (depth == 0) {
            if (seenTop)
                return false;
            seenTop = true;
        } else if (depth == 1 && !FileStore::ValidDataset(dataset)) {
            return false;
        } else if (depth == 2) {
            if (!FileStore::ValidFileName(file))
                return false;
            entry = ManifestEntry{{dataset, file}, 0, {}};
            sawMtime = sawSha1 = false;
        }
        ++depth;
        return true;
    }
    bool end_object() override {
        if (skip > 0) {
            --skip;
            return true;
        }
        if (depth == 3) {
            // An entry needs both fields, and the limit is tested before adding: with maxFiles 2
            // the third file finds two entries and ends the parse.
            if (!sawMtime || !sawSha1 || entries.size() >= maxFiles)
                return false;
            entries.push_back(std::move(entry));
        }
        --depth;
        return true;
    }
    bool start_array(std::size_t) override {
        if (skip > 0 || depth == 3)
            return Nested();
        return false;
    }
    bool end_array() override {
        --skip;
        return true;
    }
    bool key(string_t& name) override {
        if (skip > 0)
            return true;
        if (depth == 1)
            dataset = std::move(name);
        else if (depth == 2)
            file = std::move(name);
        else
            field = std::move(name);
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
        return false;
    }

private:
    // A value that is neither mtime nor sha1: fine inside a file's fields, wrong elsewhere.
    bool Other() const { return skip > 0 || (depth == 3 && field != "mtime" && field != "sha1"); }
    // Opens one level of a passed-over value. Inside it keys and plain values are accepted unread,
    // until the matching ends bring skip back to 0 and the fields of the file go on.
    bool Nested() {
        if (skip == 0 && !Other())
            return false;
        // Fields passed over may nest, but no deeper than a manifest ever needs.
        if (skip >= MaxSkippedDepth)
            return false;
        ++skip;
        return true;
    }
    bool Mtime(bool inRange, std::int64_t seconds) {
        if (!inRange)
            return false;
        entry.mtime = seconds;
        sawMtime = true;
        return true;
    }

    static constexpr int MaxSkippedDepth = 16;
    std::int64_t latestMtime;
    std::size_t maxFiles;
    int depth = 0;
    int skip = 0;
    bool seenTop = false;
    std::string dataset;
    std::string file;
    std::string field;
    ManifestEntry entry;
    bool sawMtime = false;
    bool sawSha1 = false;
};

bool Before(const ManifestEntry& a, const ManifestEntry& b) {
    const int byDataset = a.ref.dataset.compare(b.ref.dataset);
    return byDataset < 0 || (byDataset == 0 && a.ref.file < b.ref.file);
}

bool Same(const ManifestEntry& a, const ManifestEntry& b) {
    return a.ref.dataset == b.ref.dataset && a.ref.file == b.ref.file;
}

}  // namespace

std::optional<std::vector<ManifestEntry>> ManifestReader::Read(std::string_view text,
                                                               std::int64_t latestMtime,
                                                               std::size_t maxFiles) {
    Events events(latestMtime, maxFiles);
    if (!nlohmann::json::sax_parse(text, &events) || !events.Complete())
        return std::nullopt;
    std::vector<ManifestEntry>& entries = events.entries;
    if (!std::is_sorted(entries.begin(), entries.end(), Before))
        std::stable_sort(entries.begin(), entries.end(), Before);
    // Sorting puts equal names side by side, so comparing neighbours finds every repeat, even when
    // one dataset is given in two places.
    if (std::adjacent_find(entries.begin(), entries.end(), Same) != entries.end())
        return std::nullopt;
    // entries is a reference, so without the move the whole list would be copied.
    return std::move(entries);
}

}  // namespace WebService
