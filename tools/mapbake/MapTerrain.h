#pragma once

#include <vector>

#include "engine/Math/Vector3.h"
#include "engine/Physics/HeightGrid.h"

// Ground shaped around a map's roads: flat across each road and a little beyond at the road's
// own height, easing out into gentle hills that follow the roads' general height.
class MapTerrain {
public:
    struct RoadLine {
        std::vector<Engine::Vector3> points;  // the centre line, densely sampled
        float halfWidth = 3.0f;
    };

    static constexpr float Shoulder = 6.0f;     // flat ground beyond the road's edge
    static constexpr float BlendWidth = 60.0f;  // from flat to hills

    explicit MapTerrain(std::vector<RoadLine> roads) : roads(std::move(roads)) {}

    // The heights of a grid whose first sample lies at (originX, originZ).
    Engine::HeightGrid Heights(float originX, float originZ, int width, int depth,
                               float spacing) const;
    float HeightAt(float x, float z) const;

private:
    std::vector<RoadLine> roads;
};
