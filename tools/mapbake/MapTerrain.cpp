/*
 * Works out ground height from a map's road centre lines and samples it into grids. Heights calls
 * HeightAt once per sample, and HeightAt measures the distance to each road, keeping the nearest
 * road edge and a distance-weighted mean of road heights. The result runs from the nearest road's
 * height to that mean plus hills. It depends only on the point and the roads, so grids that share
 * a border agree there.
 */
#include "MapTerrain.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

struct Nearest {
    float distance = std::numeric_limits<float>::infinity();
    float height = 0.0f;
};

// The nearest point of a polyline in the ground plane and the line's height there.
Nearest NearestOnLine(const std::vector<Engine::Vector3>& points, float x, float z) {
    Nearest best;
    for (std::size_t i = 0; i + 1 < points.size(); ++i) {
        const Engine::Vector3& a = points[i];
        const Engine::Vector3& b = points[i + 1];
        const float dx = b.x - a.x, dz = b.z - a.z;
        const float lengthSq = dx * dx + dz * dz;
        // A segment of zero length takes its first end, which avoids dividing by zero.
        float t = lengthSq > 0.0f ? ((x - a.x) * dx + (z - a.z) * dz) / lengthSq : 0.0f;
        t = std::clamp(t, 0.0f, 1.0f);
        const float px = a.x + dx * t, pz = a.z + dz * t;
        const float d = std::hypot(x - px, z - pz);
        if (d < best.distance) {
            best.distance = d;
            best.height = a.y + (b.y - a.y) * t;
        }
    }
    return best;
}

float Hills(float x, float z) {
    return 4.0f * std::sin(x * 0.011f) + 3.0f * std::cos(z * 0.013f) +
           2.0f * std::sin((x - z) * 0.021f);
}

float SmoothStep(float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

}  // namespace

float MapTerrain::HeightAt(float x, float z) const {
    float weightSum = 0.0f, weighted = 0.0f;
    float nearestEdge = std::numeric_limits<float>::infinity();
    float nearestHeight = 0.0f;
    for (const RoadLine& road : roads) {
        const Nearest n = NearestOnLine(road.points, x, z);
        const float edge = n.distance - road.halfWidth - Shoulder;
        if (edge < nearestEdge) {
            nearestEdge = edge;
            nearestHeight = n.height;
        }
        // Closer roads count more, and the added 1 keeps the weight finite on the centre line
        // itself.
        const float w = 1.0f / (n.distance * n.distance + 1.0f);
        weightSum += w;
        weighted += w * n.height;
    }
    if (roads.empty())
        return Hills(x, z);
    const float general = weighted / weightSum + Hills(x, z);
    // At or inside the shoulder the ratio is clamped to 0, giving the road's height. With a half
    // width of 3, a point 39 from the centre has an edge of 30, a ratio of 0.5, and so lies
    // halfway to the hills.
    return nearestHeight + (general - nearestHeight) * SmoothStep(nearestEdge / BlendWidth);
}

Engine::HeightGrid MapTerrain::Heights(float originX, float originZ, int width, int depth,
                                       float spacing) const {
    Engine::HeightGrid grid;
    grid.width = width;
    grid.depth = depth;
    grid.spacing = spacing;
    grid.heights.reserve(static_cast<std::size_t>(width) * static_cast<std::size_t>(depth));
    // Rows run along x, so sample (ix, iz) lands at index iz * width + ix.
    for (int iz = 0; iz < depth; ++iz)
        for (int ix = 0; ix < width; ++ix)
            grid.heights.push_back(HeightAt(originX + static_cast<float>(ix) * spacing,
                                            originZ + static_cast<float>(iz) * spacing));
    return grid;
}
