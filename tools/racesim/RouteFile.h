#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

namespace Kelm {
class Route;
}

// A route the player saved in the route editor, read from its file (the store's route
// record: gzip-compressed JSON, named by the route's id).
class RouteFile {
public:
    // Larger files are refused before they are read; a saved route is a few kilobytes.
    static constexpr std::uintmax_t MaxFileBytes = std::uintmax_t{8} * 1024 * 1024;
    static constexpr std::size_t MaxJsonBytes = std::size_t{32} * 1024 * 1024;
    // World units; a longer path is no road of a map.
    static constexpr double MaxLength = 1.0e6;

    // The route, its id the file's name (the store's data files have no extension) and its
    // length that of its points (a length from outside would only set how long the race may
    // last); null with the reason in `error` when the file is missing, too large, not a gzip
    // stream, not a route record, has a value that does not fit, names no map, has fewer than
    // two points or a path longer than MaxLength.
    static std::shared_ptr<Kelm::Route> Read(const std::filesystem::path& path, std::string& error);
    // A route id is letters, digits, spaces, '_' and '-', at most 128 of them.
    static bool IsSafeId(const std::string& id);
};
