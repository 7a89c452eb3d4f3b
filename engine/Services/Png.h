#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "engine/Services/Result.h"

namespace Engine {

// PNG to and from 8-bit RGBA pixels (rows top to bottom, 4 bytes a pixel), through stb.
class Png {
public:
    static constexpr int DefaultMaxDimension = 8192;

    struct Image {
        int width = 0;
        int height = 0;
        std::vector<std::uint8_t> rgba;  // width * height * 4 bytes
    };

    // Any PNG colour type and depth comes back as 8-bit RGBA. Refuses data that is not a
    // PNG, a broken PNG and an image wider or taller than maxDimension (checked from the
    // header, before any pixel is decoded).
    static Result<Image> Decode(std::span<const std::uint8_t> bytes,
                                int maxDimension = DefaultMaxDimension);
    // Deterministic: the same pixels always give the same bytes.
    static Result<std::vector<std::uint8_t>> Encode(const Image& image);
};

}  // namespace Engine
