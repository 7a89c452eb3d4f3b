#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/Math/Color.h"
#include "engine/Services/Png.h"

namespace Engine {

// An editable RGBA texture held in memory: plain state that renderers and interface images
// refer to. Row 0 is the bottom row. Reads and writes outside the texture clamp (reads) or
// are ignored (writes).
class Texture2D {
public:
    Texture2D() = default;
    virtual ~Texture2D() = default;
    Texture2D(const Texture2D&) = default;
    Texture2D& operator=(const Texture2D&) = default;
    // Fails (std::invalid_argument) on a negative size or one above MaximumSize.
    Texture2D(int width, int height);

    static constexpr int MaximumSize = 16384;

    std::string name;

    int Width() const { return width; }
    int Height() const { return height; }
    // Changes the size; the pixels become transparent black.
    void Reinitialize(int newWidth, int newHeight);

    Color32 GetPixel32(int x, int y) const;
    void SetPixel32(int x, int y, Color32 color);
    Color GetPixel(int x, int y) const { return GetPixel32(x, y).ToColor(); }
    void SetPixel(int x, int y, const Color& color) { SetPixel32(x, y, Color32(color)); }
    // Every pixel, row by row from the bottom.
    const std::vector<Color32>& Pixels() const { return pixels; }
    // Replaces every pixel; the list must hold exactly Width() * Height() pixels.
    void SetPixels(std::vector<Color32> values);
    // A texture of a decoded picture (rows top to bottom); nullptr when the picture's pixel
    // list does not hold exactly width * height pixels or the size is out of range. The size
    // is the decoded picture's, never a size field from elsewhere.
    static std::shared_ptr<Texture2D> FromImage(const Png::Image& image);

    // Hands the pixels to the GPU copy (the desktop back end uploads on its next draw).
    void Apply() { ++version; }
    std::uint64_t Version() const { return version; }

private:
    int width = 0;
    int height = 0;
    std::vector<Color32> pixels;
    std::uint64_t version = 1;
};

}  // namespace Engine
