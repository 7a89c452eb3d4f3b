#include "engine/Render/Texture2D.h"

#include <algorithm>
#include <stdexcept>

namespace Engine {

Texture2D::Texture2D(int width, int height) {
    Reinitialize(width, height);
}

void Texture2D::Reinitialize(int newWidth, int newHeight) {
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
    if (values.size() != pixels.size())
        throw std::invalid_argument("pixel count does not match the texture size");
    pixels = std::move(values);
}

}  // namespace Engine
