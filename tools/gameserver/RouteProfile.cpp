/*
 * Turns a route record into a height profile over distance and answers slope queries on it. Load
 * walks the path once, adding up horizontal distance, and returns nothing if the path cannot be
 * used; Flat builds a level two-point profile instead. Both leave a length above zero and points
 * in order of distance, which GradientAt relies on for its wrap and its binary search.
 */
#include "tools/gameserver/RouteProfile.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <numbers>
#include <sstream>

#include "engine/Services/Json.h"

namespace GameServer {

std::optional<RouteProfile> RouteProfile::Load(const std::filesystem::path& contentDir,
                                               const std::string& routeId) {
    // Route ids are file names of our own content: nothing that could leave the folder.
    if (routeId.empty() ||
        routeId.find_first_not_of(
            "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_") !=
            std::string::npos) {
        return std::nullopt;
    }
    std::ifstream file(contentDir / "records" / "routes" / (routeId + ".json"));
    if (!file) {
        return std::nullopt;
    }
    std::stringstream text;
    text << file.rdbuf();
    const auto parsed = Engine::Json::Parse(text.str());
    if (!parsed || !parsed.Value().contains("vectorPath") ||
        !parsed.Value()["vectorPath"].is_array()) {
        return std::nullopt;
    }
    RouteProfile route;
    float walked = 0;
    const Engine::JsonNode* last = nullptr;
    for (const auto& point : parsed.Value()["vectorPath"]) {
        if (!point.is_object() || !point.contains("x") || !point.contains("y") ||
            !point.contains("z") || !point["x"].is_number() || !point["y"].is_number() ||
            !point["z"].is_number()) {
            // One malformed point rejects the whole route, because skipping it would change the
            // length and slopes; malformed waypoints below are merely skipped.
            return std::nullopt;
        }
        if (last != nullptr) {
            // Only x and z count as distance, since y is the height. From (0, 0, 0) to (3, 1, 4)
            // the walk grows by 5 and the height by 1.
            const float dx = point["x"].get<float>() - (*last)["x"].get<float>();
            const float dz = point["z"].get<float>() - (*last)["z"].get<float>();
            walked += std::sqrt(dx * dx + dz * dz);
        }
        route.points.push_back(Point{walked, point["y"].get<float>()});
        last = &point;
    }
    // A slope needs two points, and a length of 0 would break the wrap by length.
    if (route.points.size() < 2 || walked <= 0) {
        return std::nullopt;
    }
    route.length = walked;
    // Waypoints of type 3 are sprint lines, of type 2 mountain tops; anything odd is skipped.
    if (parsed.Value().contains("waypoints") && parsed.Value()["waypoints"].is_array()) {
        for (const auto& mark : parsed.Value()["waypoints"]) {
            if (!mark.is_object() || !mark.contains("tf") || !mark["tf"].is_number() ||
                !mark.contains("type") || !mark["type"].is_number_integer())
                continue;
            const float tf = mark["tf"].get<float>();
            // Written as a negation so that NaN is rejected too.
            if (!(tf >= 0.0f && tf <= 1.0f))
                continue;
            const int type = mark["type"].get<int>();
            if (type == 3)
                route.sprints.push_back(tf);
            else if (type == 2)
                route.climbs.push_back(tf);
        }
    }
    return route;
}

RouteProfile RouteProfile::Flat(float length) {
    RouteProfile route;
    // At least 1, so that dividing by the length stays possible.
    route.length = std::max(length, 1.0f);
    route.points = {Point{0, 0}, Point{route.length, 0}};
    return route;
}

float RouteProfile::GradientAt(float distance) const {
    // Laps repeat the profile, and a negative distance counts as the start.
    const float d = std::fmod(std::max(distance, 0.0f), length);
    // Finds the first point beyond d. With points at 0, 100 and 250, d = 100 picks 250, so the
    // slope is that of the stretch from 100 to 250.
    auto next = std::upper_bound(points.begin(), points.end(), d,
                                 [](float value, const Point& p) { return value < p.distance; });
    // Both next and the point before it are read below, so the two ends of the list are pulled
    // inwards.
    if (next == points.begin()) {
        ++next;
    }
    if (next == points.end()) {
        --next;
    }
    const Point& a = *(next - 1);
    const Point& b = *next;
    const float run = b.distance - a.distance;
    if (run <= 0) {
        return 0;
    }
    // A rise of 5 over a run of 100 gives about 2.86 degrees, not 5 percent.
    return std::atan2(b.height - a.height, run) * 180.0f / std::numbers::pi_v<float>;
}

}  // namespace GameServer
