#pragma once

#include <memory>
#include <vector>

#include "engine/Math/Color.h"
#include "engine/Math/Vector2.h"
#include "engine/Render/Texture2D.h"

namespace Kelm::Draw {

// The pixels of a paint surface and the tools that draw on them. Rows run from the bottom
// (index = column + width * row). Brush and shape writes wrap at the edges, so row -1 is the
// top row; the flood fill never wraps. Points are in the surface's local space: the pivot is
// the top-left corner, so y is negative inside.
class PaintCanvas {
public:
    PaintCanvas(int width, int height, Engine::Color32 fill);

    int Width() const { return width; }
    int Height() const { return height; }
    const std::vector<Engine::Color32>& Pixels() const { return pixels; }
    // The list must hold exactly Width() * Height() pixels; false (nothing changed) otherwise.
    bool SetPixels(const std::vector<Engine::Color32>& values);

    // The pixel at a column and row from the bottom, both wrapped.
    Engine::Color32 PixelWrapped(int column, int row) const;

    // The brush mask: with onlyOnSample, brush pixels land only where the template (offset by
    // sampleOffset) is not fully transparent.
    std::shared_ptr<const Engine::Texture2D> sample;
    Engine::Vector2 sampleOffset{0, -6};
    bool allowOnlyOnSample = false;
    // When false, a fill that reaches the outermost ring is cancelled.
    bool allowFillToBorder = true;

    // A disc of radius width / 2 at the pointer's pixel.
    void DrawCircle(const Engine::Vector2& centre, int width, Engine::Color32 colour);
    // width / 2 * 2 parallel lines around the segment (none below width 2).
    void DrawThickLine(const Engine::Vector2& start, const Engine::Vector2& end, int width,
                       Engine::Color32 colour);
    // 3 x 3 blocks along the segment, one per unit of length.
    void DrawLine(const Engine::Vector2& start, const Engine::Vector2& end, Engine::Color32 colour);
    void DrawPixel(const Engine::Vector2& point, Engine::Color32 colour);
    // A ring of outer radius `radius` and thickness `thickness`.
    void DrawBorderCircle(const Engine::Vector2& centre, int thickness, int radius,
                          Engine::Color32 colour);
    // A frame |width| x |height| from the corner: rightward for width >= 0, downward for
    // height >= 0, else the other way.
    void DrawBorderSquare(const Engine::Vector2& corner, int thickness, int width, int height,
                          Engine::Color32 colour);
    void SetPixelSafe(int column, int row, Engine::Color32 colour);
    bool IsOnSample(int column, int row) const;
    // 4-connected fill from a seed given as column and row counted from the top. Returns
    // false when it changed nothing (same colour, seed outside, or stopped at the border).
    bool FillAt(int column, int rowFromTop, Engine::Color32 colour);

private:
    std::size_t Index(int column, int row) const;

    int width;
    int height;
    std::vector<Engine::Color32> pixels;
};

}  // namespace Kelm::Draw
