/*
 * Checks, samples and converts a row-by-row grid of heights. FromRaw16 and ToRaw16 are inverses up
 * to 16-bit rounding when given the same height range, which the bytes don't carry.
 */
#include "engine/Physics/HeightGrid.h"

#include <algorithm>
#include <cmath>

namespace Engine {

bool HeightGrid::Valid() const {
    // The side limits come first, so the casts below get positive numbers and the product stays
    // small.
    return width >= 2 && depth >= 2 && width <= MaxSamplesPerSide && depth <= MaxSamplesPerSide &&
           std::isfinite(spacing) && spacing > 0.0f &&
           heights.size() == static_cast<std::size_t>(width) * static_cast<std::size_t>(depth);
}

float HeightGrid::MinHeight() const {
    return heights.empty() ? 0.0f : *std::min_element(heights.begin(), heights.end());
}

float HeightGrid::MaxHeight() const {
    return heights.empty() ? 0.0f : *std::max_element(heights.begin(), heights.end());
}

// Needs a Valid() grid, since it divides by the spacing and reads two samples each way.
float HeightGrid::SampleBilinear(float x, float z) const {
    const float gx = std::clamp(x / spacing, 0.0f, static_cast<float>(width - 1));
    const float gz = std::clamp(z / spacing, 0.0f, static_cast<float>(depth - 1));
    // Stopping at the last but one sample keeps x0 + 1 inside the grid. With width 5 and spacing
    // 2, x = 8 gives gx 4, x0 3 and fx 1, which is exactly the last sample.
    const int x0 = std::min(static_cast<int>(gx), width - 2);
    const int z0 = std::min(static_cast<int>(gz), depth - 2);
    const float fx = gx - static_cast<float>(x0);
    const float fz = gz - static_cast<float>(z0);
    const float near = At(x0, z0) + (At(x0 + 1, z0) - At(x0, z0)) * fx;
    const float far = At(x0, z0 + 1) + (At(x0 + 1, z0 + 1) - At(x0, z0 + 1)) * fx;
    return near + (far - near) * fz;
}

Result<HeightGrid> HeightGrid::FromRaw16(std::span<const std::uint8_t> bytes, int width, int depth,
                                         float spacing, float minHeight, float maxHeight) {
    if (width < 2 || depth < 2 || width > MaxSamplesPerSide || depth > MaxSamplesPerSide)
        return Result<HeightGrid>::Failure("height grid size out of range");
    // Equal minimum and maximum heights are accepted and give a flat grid.
    if (!std::isfinite(spacing) || spacing <= 0.0f || !std::isfinite(minHeight) ||
        !std::isfinite(maxHeight) || maxHeight < minHeight)
        return Result<HeightGrid>::Failure("height grid spacing or height range is invalid");
    const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(depth);
    if (bytes.size() != count * 2) {
        return Result<HeightGrid>::Failure("height data holds " + std::to_string(bytes.size()) +
                                           " bytes, expected " + std::to_string(count * 2));
    }
    HeightGrid grid;
    grid.width = width;
    grid.depth = depth;
    grid.spacing = spacing;
    grid.heights.resize(count);
    const float range = maxHeight - minHeight;
    for (std::size_t i = 0; i < count; ++i) {
        // The low byte comes first: bytes 0x00 0x80 make 32768, about 50 in a range of 0 to 100.
        const unsigned v =
            static_cast<unsigned>(bytes[2 * i]) | (static_cast<unsigned>(bytes[2 * i + 1]) << 8u);
        grid.heights[i] = minHeight + static_cast<float>(v) / 65535.0f * range;
    }
    return Result<HeightGrid>::Success(std::move(grid));
}

std::vector<std::uint8_t> HeightGrid::ToRaw16(float minHeight, float maxHeight) const {
    std::vector<std::uint8_t> bytes;
    bytes.reserve(heights.size() * 2);
    const float range = maxHeight - minHeight;
    for (float h : heights) {
        // Heights outside the range are clamped to its ends. An empty range would divide by zero,
        // so it stores 0, which FromRaw16 reads back as minHeight.
        const float t = range > 0.0f ? std::clamp((h - minHeight) / range, 0.0f, 1.0f) : 0.0f;
        // Rounds to the nearest step: 25 in a range of 0 to 100 gives 16383.75, stored as 16384,
        // bytes 0x00 0x40.
        const auto v = static_cast<unsigned>(std::lround(t * 65535.0f));
        bytes.push_back(static_cast<std::uint8_t>(v & 0xffu));
        bytes.push_back(static_cast<std::uint8_t>(v >> 8u));
    }
    return bytes;
}

}  // namespace Engine
