/*
 * Keeps the pixels in one vector, row after row, beside a version counter that tells users of the
 * texture when to take a new copy. Reinitialize raises the version itself; SetPixel32 and
 * SetPixels do not, so a run of edits becomes visible as a new version only once Apply is called.
 */
#include "engine/Render/Texture2D.h"

#include <algorithm>
#include <stdexcept>

namespace Engine {

Texture2D::Texture2D(int width, int height) {
    Reinitialize(width, height);
}

void Texture2D::Reinitialize(int newWidth, int newHeight) {
    // Tested before any member changes, so a throw leaves the old size and pixels in place. Zero
    // is accepted and gives an empty texture.
    if (newWidth < 0 || newHeight < 0 || newWidth > MaximumSize || newHeight > MaximumSize) {
        throw std::invalid_argument("texture size out of range");
    }
    width = newWidth;
    height = newHeight;
    pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height),
                  Color32(0, 0, 0, 0));
    ++version;
}

Color32 Texture2D::GetPixel32(int x, int y) const {
    // An empty texture would give the clamps below an upper bound of -1, under their lower bound,
    // which std::clamp does not allow.
    if (width == 0 || height == 0)
        return Color32(0, 0, 0, 0);
    x = std::clamp(x, 0, width - 1);
    y = std::clamp(y, 0, height - 1);
    return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                  static_cast<std::size_t>(x)];
}

void Texture2D::SetPixel32(int x, int y, Color32 color) {
    if (x < 0 || y < 0 || x >= width || y >= height)
        return;
    pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
           static_cast<std::size_t>(x)] = color;
}

void Texture2D::SetPixels(std::vector<Color32> values) {
    // The size stays fixed here, so the index arithmetic of the other methods still holds
    // afterwards.
    if (values.size() != pixels.size())
        throw std::invalid_argument("pixel count does not match the texture size");
    pixels = std::move(values);
}

std::shared_ptr<Texture2D> Texture2D::FromImage(const Png::Image& image) {
    if (image.width <= 0 || image.height <= 0 || image.width > MaximumSize ||
        image.height > MaximumSize ||
        image.rgba.size() !=
            static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 4)
        return nullptr;
    auto made = std::make_shared<Texture2D>(image.width, image.height);
    const auto w = static_cast<std::size_t>(image.width);
    const auto h = static_cast<std::size_t>(image.height);
    // Picture rows run from the top, texture rows from the bottom.
    for (std::size_t y = 0; y < h; ++y) {
        // With h = 3, texture row 0 reads picture row 2 and texture row 2 reads picture row 0.
        const std::size_t source = (h - 1 - y) * w * 4;
        for (std::size_t x = 0; x < w; ++x) {
            const std::size_t at = source + x * 4;
            made->pixels[y * w + x] =
                Color32(image.rgba[at], image.rgba[at + 1], image.rgba[at + 2], image.rgba[at + 3]);
        }
    }
    return made;
}

}  // namespace Engine
