#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/Services/Result.h"

namespace Engine {

// Writes content bundles (see ContentBundle). The output depends only on the entries: no
// times, owners or modes of the machine that packed them, so a packed bundle keeps its hash.
class BundleWriter {
public:
    using Entry = std::pair<std::string, std::vector<std::uint8_t>>;

    // A bundle of the entries, with the index made from them. Refuses entry paths that
    // ContentBundle would refuse, and a path given twice.
    static Result<std::vector<std::uint8_t>> Pack(std::vector<Entry> entries);
    // A gzip-compressed tar of exactly these entries, in this order, index or not.
    static Result<std::vector<std::uint8_t>> WriteArchive(const std::vector<Entry>& entries);
};

}  // namespace Engine
