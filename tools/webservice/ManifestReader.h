#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "tools/webservice/FileStore.h"

namespace WebService {

// Reads a device's sync manifest, {"DATASET": {"FILE": {"mtime": SECONDS, "sha1": "HEX"}}},
// straight into its entries as the text is scanned, without a JSON tree of it: a sync of a
// device in step with thousands of files is mostly this reading. Other keys of a file's entry
// are passed over. The entries come in (dataset, file) order.
class ManifestReader {
public:
    // Nullopt for anything but such a manifest: a bad name, an mtime that is no whole number
    // from 0 to latestMtime, a sha1 that is not 40 lower-case hex digits, a file named twice,
    // or more than maxFiles files.
    static std::optional<std::vector<ManifestEntry>> Read(std::string_view text,
                                                          std::int64_t latestMtime,
                                                          std::size_t maxFiles);
};

}  // namespace WebService
