#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <set>
#include <vector>

#include "engine/Core/Handle.h"
#include "engine/Math/Rect.h"
#include "engine/Render/Camera.h"
#include "engine/Render/Renderer.h"
#include "engine/Services/Png.h"

// Reading screenshots: rows top to bottom, rectangles in screen pixels from the bottom left.
namespace Pictures {

struct Rgb {
    int r, g, b;
    int Brightness() const { return (r + g + b) / 3; }
    bool operator==(const Rgb&) const = default;
};

inline Rgb At(const Engine::Png::Image& image, int x, int yFromBottom) {
    const int y = image.height - 1 - yFromBottom;
    const std::size_t i = (static_cast<std::size_t>(y) * image.width + x) * 4;
    return {image.rgba[i], image.rgba[i + 1], image.rgba[i + 2]};
}

// Each channel within `tolerance` of the other's.
inline bool Near(Rgb a, Rgb b, int tolerance = 6) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance;
}

// The number of distinct colours in the picture.
inline std::size_t ColourCount(const Engine::Png::Image& image) {
    std::set<std::uint32_t> colours;
    for (std::size_t i = 0; i + 3 < image.rgba.size(); i += 4)
        colours.insert(image.rgba[i] << 16 | image.rgba[i + 1] << 8 | image.rgba[i + 2]);
    return colours.size();
}

struct Range {
    int darkest = 255;
    int brightest = 0;
    int differing = 0;  // pixels unlike the reference colour
};

// Brightness range inside a rectangle (inset by a pixel), and how many pixels differ from
// `reference`.
inline Range Inside(const Engine::Png::Image& image, const Engine::Rect& r, Rgb reference) {
    Range range;
    for (int y = static_cast<int>(r.y) + 1; y < static_cast<int>(r.y + r.height) - 1; ++y) {
        for (int x = static_cast<int>(r.x) + 1; x < static_cast<int>(r.x + r.width) - 1; ++x) {
            if (x < 0 || y < 0 || x >= image.width || y >= image.height)
                continue;
            const Rgb p = At(image, x, y);
            range.darkest = std::min(range.darkest, p.Brightness());
            range.brightest = std::max(range.brightest, p.Brightness());
            if (!(p == reference))
                ++range.differing;
        }
    }
    return range;
}

// How many pixels differ between two pictures of one size inside `r` where `where` holds,
// given the point's place in the rectangle from -1 (left, bottom) to 1 (right, top); all of
// the rectangle without it.
inline int Differing(const Engine::Png::Image& a, const Engine::Png::Image& b,
                     const Engine::Rect& r,
                     const std::function<bool(float, float)>& where = nullptr) {
    int differing = 0;
    for (int y = std::max(0, static_cast<int>(r.y));
         y < std::min(a.height, static_cast<int>(std::ceil(r.y + r.height))); ++y) {
        for (int x = std::max(0, static_cast<int>(r.x));
             x < std::min(a.width, static_cast<int>(std::ceil(r.x + r.width))); ++x) {
            const float u = (static_cast<float>(x) + 0.5f - r.x) / r.width * 2.0f - 1.0f;
            const float v = (static_cast<float>(y) + 0.5f - r.y) / r.height * 2.0f - 1.0f;
            if ((!where || where(u, v)) && !(At(a, x, y) == At(b, x, y)))
                ++differing;
        }
    }
    return differing;
}

// Where the renderers' world bounds fall on a picture of the camera's view, cut to the
// picture; corners behind the camera are left out. Empty when none is in front.
inline Engine::Rect ScreenBounds(const Engine::Camera& camera,
                                 const std::vector<Engine::Handle<Engine::Renderer>>& renderers,
                                 const Engine::Png::Image& picture) {
    float left = 1e9f, bottom = 1e9f, right = -1e9f, top = -1e9f;
    for (const auto& renderer : renderers) {
        const Engine::Bounds b = renderer->WorldBounds();
        for (int corner = 0; corner < 8; ++corner) {
            const Engine::Vector3 at = camera.WorldToScreenPoint(
                {corner & 1 ? b.max().x : b.min().x, corner & 2 ? b.max().y : b.min().y,
                 corner & 4 ? b.max().z : b.min().z});
            if (at.z <= 0.0f)
                continue;
            left = std::min(left, at.x), right = std::max(right, at.x);
            bottom = std::min(bottom, at.y), top = std::max(top, at.y);
        }
    }
    left = std::max(left, 0.0f), bottom = std::max(bottom, 0.0f);
    right = std::min(right, static_cast<float>(picture.width));
    top = std::min(top, static_cast<float>(picture.height));
    if (right <= left || top <= bottom)
        return {};
    return {left, bottom, right - left, top - bottom};
}

}  // namespace Pictures
