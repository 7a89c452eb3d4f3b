#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace GameServer {

// A route as the game server needs it: its length, the gradient along it and where its
// sprint and mountain lines are, read from the route record of the game's content.
class RouteProfile {
public:
    // None when the record is missing or has no usable path.
    static std::optional<RouteProfile> Load(const std::filesystem::path& contentDir,
                                            const std::string& routeId);
    // A flat route of the given length, for a ride without a route record.
    static RouteProfile Flat(float length);

    float Length() const { return length; }
    // The gradient angle in degrees (positive uphill) at a distance along the route.
    float GradientAt(float distance) const;
    // Where along the route (0..1) its sprint and mountain lines are.
    const std::vector<float>& SprintLines() const { return sprints; }
    const std::vector<float>& MountainLines() const { return climbs; }

private:
    struct Point {
        float distance = 0;
        float height = 0;
    };
    std::vector<Point> points;
    std::vector<float> sprints, climbs;
    float length = 1;
};

}  // namespace GameServer
