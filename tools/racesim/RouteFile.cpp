/*
 * Loads a route from disk in stages, each refusing bad input before the next relies on it: the
 * file and its size, its name, the unpacking, the JSON, then the route's own values. The first
 * failure sets `error` and returns null, so a route that comes back has passed them all.
 */
#include "RouteFile.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <fstream>
#include <iterator>
#include <system_error>
#include <vector>

#include "Scripts/Content/Route.h"
#include "engine/Services/Gzip.h"
#include "engine/Services/Json.h"

namespace fs = std::filesystem;

bool RouteFile::IsSafeId(const std::string& id) {
    // The unsigned parameter matters, since isalnum is undefined for negative char values. Dots
    // are not accepted, so a name with an extension is refused.
    return !id.empty() && id.size() <= 128 && id.front() != ' ' &&
           std::all_of(id.begin(), id.end(), [](unsigned char c) {
               return std::isalnum(c) || c == ' ' || c == '_' || c == '-';
           });
}

std::shared_ptr<Kelm::Route> RouteFile::Read(const fs::path& path, std::string& error) {
    const std::string shown = path.string();
    std::error_code code;
    if (!fs::is_regular_file(path, code)) {
        error = "no route file " + shown;
        return nullptr;
    }
    const std::uintmax_t size = fs::file_size(path, code);
    // A failed size query also ends here, with the same message.
    if (code || size > MaxFileBytes) {
        error = "the route file " + shown + " is larger than a route record can be";
        return nullptr;
    }
    const std::string id = path.filename().string();
    if (!IsSafeId(id)) {
        error = "the route file's name " + shown + " is not a route id";
        return nullptr;
    }
    std::ifstream in(path, std::ios::binary);
    // Read at most the checked size, however the file grows meanwhile.
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // A file that shrank after the size check gives a short read and is refused.
    if (!in || in.gcount() != static_cast<std::streamsize>(bytes.size())) {
        error = "could not read the route file " + shown;
        return nullptr;
    }
    // A small gzip file can unpack to a great deal of text, so the output has its own limit.
    auto text = Engine::Gzip::DecompressText(bytes, MaxJsonBytes);
    if (!text) {
        error = "the route file " + shown + " is not a saved route (" + text.Error() + ")";
        return nullptr;
    }
    auto parsed = Engine::Json::Parse(text.Value());
    if (!parsed || !parsed.Value().is_object()) {
        error = "the route file " + shown + " does not hold a route record";
        return nullptr;
    }
    auto route = std::make_shared<Kelm::Route>();
    if (!Engine::Json::FromJson(parsed.Value(), *route, "route file")) {
        error = "the route file " + shown + " has values that do not fit a route";
        return nullptr;
    }
    if (route->mapId.empty()) {
        error = "the route in " + shown + " names no map";
        return nullptr;
    }
    if (route->vectorPath.size() < 2) {
        error = "the route in " + shown + " has fewer than two points";
        return nullptr;
    }
    double length = 0;
    for (std::size_t i = 1; i < route->vectorPath.size(); ++i)
        length += Engine::Vector3::Distance(route->vectorPath[i - 1], route->vectorPath[i]);
    // The finite check is needed for NaN coordinates, because NaN compares false with MaxLength
    // and would slip past.
    if (!std::isfinite(length) || length > MaxLength) {
        error = "the route in " + shown + " is longer than any road of a map";
        return nullptr;
    }
    // Length and id replace whatever the record held, so both match the points and the file name.
    route->length = static_cast<float>(length);
    route->id = id;
    return route;
}
