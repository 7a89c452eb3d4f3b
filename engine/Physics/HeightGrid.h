#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/Services/Result.h"

namespace Engine {

// A regular grid of heights: `width` samples along x, `depth` along z, `spacing` world units
// apart, the first sample at the grid's origin (its object's position). Row z holds samples
// [z * width, (z + 1) * width). Plain data: colliders and terrain drawing read the same grid.
struct HeightGrid {
    static constexpr int MaxSamplesPerSide = 4097;

    int width = 0;
    int depth = 0;
    float spacing = 1.0f;
    std::vector<float> heights;

    bool Valid() const;
    float SizeX() const { return static_cast<float>(width - 1) * spacing; }
    float SizeZ() const { return static_cast<float>(depth - 1) * spacing; }
    float At(int x, int z) const { return heights[static_cast<std::size_t>(z * width + x)]; }
    float MinHeight() const;
    float MaxHeight() const;
    // The bilinear height at a local (x, z); positions outside the grid are clamped to it.
    float SampleBilinear(float x, float z) const;

    // Heights stored as 16-bit little-endian samples: height = minHeight + v / 65535 *
    // (maxHeight - minHeight). The byte count must be exactly width * depth * 2.
    static Result<HeightGrid> FromRaw16(std::span<const std::uint8_t> bytes, int width, int depth,
                                        float spacing, float minHeight, float maxHeight);
    std::vector<std::uint8_t> ToRaw16(float minHeight, float maxHeight) const;
};

}  // namespace Engine
