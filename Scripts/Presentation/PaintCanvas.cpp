/*
 * A software paint surface: lines, circles, squares and a flood fill over an array of pixels. The
 * drawing methods work out coordinates and pass them to SetPixelSafe, which applies the optional
 * sample mask and writes through Index, where positions past an edge wrap to the opposite one.
 * FillAt goes its own way: it rejects positions outside the surface and works on a copy, which
 * replaces the picture only when the fill succeeds.
 */
#include "Scripts/Presentation/PaintCanvas.h"

#include <cmath>
#include <stdexcept>

#include "engine/Core/Log.h"

namespace Kelm::Draw {

namespace {

int Wrap(int value, int size) {
    // The remainder takes the sign of the value, so negatives need the shift: -1 in a size of 8
    // leaves -1 and becomes 7. The size must be above zero.
    const int rest = value % size;
    return rest < 0 ? rest + size : rest;
}

int Ceil(float value) {
    return static_cast<int>(std::ceil(value));
}

// Halves go to the even neighbour.
int RoundHalfEven(float value) {
    // Splitting with floor makes the rule hold below zero too: 2.5 gives 2, 3.5 gives 4 and -1.5
    // gives -2.
    const float down = std::floor(value);
    const float rest = value - down;
    int result = static_cast<int>(down);
    if (rest > 0.5f || (rest == 0.5f && result % 2 != 0))
        ++result;
    return result;
}

}  // namespace

PaintCanvas::PaintCanvas(int width_, int height_, Engine::Color32 fill)
    : width(width_), height(height_) {
    if (width <= 0 || height <= 0 || width > Engine::Texture2D::MaximumSize ||
        height > Engine::Texture2D::MaximumSize)
        throw std::invalid_argument("paint surface size out of range");
    // Both sides are widened before multiplying, so the product is not computed in int; the check
    // above has already ruled out negative sizes.
    pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), fill);
}

// A list of another length is refused and the picture left alone, since Index counts on width x
// height pixels.
bool PaintCanvas::SetPixels(const std::vector<Engine::Color32>& values) {
    if (values.size() != pixels.size())
        return false;
    pixels = values;
    return true;
}

std::size_t PaintCanvas::Index(int column, int row) const {
    return static_cast<std::size_t>(Wrap(column, width)) +
           static_cast<std::size_t>(width) * static_cast<std::size_t>(Wrap(row, height));
}

Engine::Color32 PaintCanvas::PixelWrapped(int column, int row) const {
    return pixels[Index(column, row)];
}

bool PaintCanvas::IsOnSample(int column, int row) const {
    // With no usable sample nothing counts as on it, so allowOnlyOnSample then blocks all drawing
    // through SetPixelSafe.
    if (!sample || sample->Width() <= 0 || sample->Height() <= 0)
        return false;
    // The sample repeats like a tile in both directions, shifted by the offset cut to whole
    // pixels.
    const int x = Wrap(column + static_cast<int>(sampleOffset.x), sample->Width());
    const int y = Wrap(row + static_cast<int>(sampleOffset.y), sample->Height());
    return sample->GetPixel32(x, y).a > 0;
}

void PaintCanvas::SetPixelSafe(int column, int row, Engine::Color32 colour) {
    if (allowOnlyOnSample && !IsOnSample(column, row))
        return;
    pixels[Index(column, row)] = colour;
}

void PaintCanvas::DrawCircle(const Engine::Vector2& centre, int widthSetting,
                             Engine::Color32 colour) {
    // Whole-number halving: a setting of 10 gives a radius of 5 and a disc 11 pixels across, while
    // 1 gives a single pixel.
    const int r = widthSetting / 2;
    const int cx = Ceil(centre.x);
    const int cy = Ceil(centre.y);
    for (int i = cx - r; i <= cx + r; ++i) {
        for (int j = cy - r; j <= cy + r; ++j) {
            const int dx = i - cx;
            const int dy = j - cy;
            if (dx * dx + dy * dy <= r * r)
                SetPixelSafe(i, j, colour);
        }
    }
}

void PaintCanvas::DrawThickLine(const Engine::Vector2& start, const Engine::Vector2& end,
                                int lineWidth, Engine::Color32 colour) {
    // The line's direction turned by a quarter, then scaled to length 1, so each k shifts a copy
    // one pixel sideways. A line of no length keeps a zero offset instead of dividing by zero.
    Engine::Vector2 offset(-(end.y - start.y), end.x - start.x);
    const float length = offset.Magnitude();
    offset = length > 1e-5f ? offset / length : Engine::Vector2(0, 0);
    const int half = lineWidth / 2;
    // A width of 10 runs k from -5 to 4, ten parallel lines.
    for (int k = -half; k <= half - 1; ++k) {
        const Engine::Vector2 shift = offset * static_cast<float>(k);
        DrawLine(start + shift, end + shift, colour);
    }
}

void PaintCanvas::DrawLine(const Engine::Vector2& start, const Engine::Vector2& end,
                           Engine::Color32 colour) {
    const Engine::Vector2 span = end - start;
    // Rounded up so that samples lie no more than a pixel apart and leave no gaps: from (0, 0) to
    // (3, 4) the length is 5, giving six samples with both ends included.
    const int steps = Ceil(span.Magnitude());
    for (int i = 0; i <= steps; ++i) {
        float t = steps == 0 ? 0.0f : static_cast<float>(i) / static_cast<float>(steps);
        t = std::fmin(std::fmax(t, 0.0f), 1.0f);
        DrawPixel(start + span * t, colour);
    }
}

void PaintCanvas::DrawPixel(const Engine::Vector2& point, Engine::Color32 colour) {
    const int x = RoundHalfEven(point.x);
    const int y = RoundHalfEven(point.y);
    // Each point is stamped as a 3 x 3 block, so even a single line is three pixels thick.
    for (int dx = -1; dx <= 1; ++dx) {
        for (int dy = -1; dy <= 1; ++dy)
            SetPixelSafe(x + dx, y + dy, colour);
    }
}

void PaintCanvas::DrawBorderCircle(const Engine::Vector2& centre, int thickness, int radius,
                                   Engine::Color32 colour) {
    const int cx = Ceil(centre.x);
    const int cy = Ceil(centre.y);
    const float outer = static_cast<float>(radius);
    // The ring includes both bounds: radius 10 and thickness 3 paint distances 7 to 10. A
    // thickness of at least the radius fills the whole disc.
    const float inner = static_cast<float>(radius - thickness);
    for (int i = cx - radius; i <= cx + radius; ++i) {
        for (int j = cy - radius; j <= cy + radius; ++j) {
            const float dx = static_cast<float>(i - cx);
            const float dy = static_cast<float>(j - cy);
            const float e = std::sqrt(dx * dx + dy * dy);
            if (inner <= e && e <= outer)
                SetPixelSafe(i, j, colour);
        }
    }
}

void PaintCanvas::DrawBorderSquare(const Engine::Vector2& corner, int thickness, int squareWidth,
                                   int squareHeight, Engine::Color32 colour) {
    const int columns = std::abs(squareWidth);
    const int rows = std::abs(squareHeight);
    if (columns == 0 || rows == 0)
        return;
    const int cx = Ceil(corner.x);
    const int cy = Ceil(corner.y);
    // The sign of a size tells which way the square extends from the corner, and the corner's
    // pixel is included either way. A width of -4 from column 10 covers 7 to 10; a positive height
    // runs down from the corner, a negative one up.
    const int left = squareWidth >= 0 ? cx : cx - columns + 1;
    const int top = squareHeight >= 0 ? cy : cy + rows - 1;
    for (int i = 0; i < columns; ++i) {
        for (int j = 0; j < rows; ++j) {
            if (i < thickness || i >= columns - thickness || j < thickness || j >= rows - thickness)
                SetPixelSafe(left + i, top - j, colour);
        }
    }
}

bool PaintCanvas::FillAt(int column, int rowFromTop, Engine::Color32 colour) {
    if (column < 0 || column >= width || rowFromTop < 0 || rowFromTop >= height)
        return false;
    // Rows from the bottom from here on; the region is the same either way.
    const int seedRow = height - 1 - rowFromTop;
    const auto at = [this](int c, int r) {
        return static_cast<std::size_t>(c) +
               static_cast<std::size_t>(width) * static_cast<std::size_t>(r);
    };
    const Engine::Color32 seed = pixels[at(column, seedRow)];
    // Painted pixels are recognised by no longer matching the seed colour; filling with that same
    // colour would never mark any, and the loop would not end.
    if (seed == colour)
        return false;
    // A 4-connected fill pushes the neighbours of every pixel it paints and stops when it takes
    // one on the outermost ring, so it stops exactly when the region comes within a pixel of
    // the edge.
    const auto nearBorder = [this](int c, int r) {
        return c <= 1 || c >= width - 2 || r <= 1 || r >= height - 2;
    };
    const auto refuse = [] {
        Engine::Log::Warning("Tried to fill to border. Halting.");
        return false;
    };
    if (!allowFillToBorder &&
        (column == 0 || column == width - 1 || seedRow == 0 || seedRow == height - 1))
        return refuse();
    // Span by span over a copy, so a refused fill leaves the picture as it was.
    std::vector<Engine::Color32> filled = pixels;
    std::vector<std::pair<int, int>> stack{{column, seedRow}};
    while (!stack.empty()) {
        const auto [c, r] = stack.back();
        stack.pop_back();
        // The same run can be pushed from more than one span, so a seed painted since then is
        // dropped.
        if (filled[at(c, r)] != seed)
            continue;
        int left = c;
        while (left > 0 && filled[at(left - 1, r)] == seed)
            --left;
        int right = c;
        while (right < width - 1 && filled[at(right + 1, r)] == seed)
            ++right;
        // Testing the two ends is enough: they are the span's outermost columns, and the row is
        // the same for all of it.
        if (!allowFillToBorder && (nearBorder(left, r) || nearBorder(right, r)))
            return refuse();
        for (int x = left; x <= right; ++x)
            filled[at(x, r)] = colour;
        // One seed for each run of the region in the rows beside the span.
        for (const int next : {r - 1, r + 1}) {
            if (next < 0 || next >= height)
                continue;
            bool inRun = false;
            for (int x = left; x <= right; ++x) {
                const bool matches = filled[at(x, next)] == seed;
                // Only the first pixel of a run is pushed: matches at 2, 3 and 5 give seeds 2 and
                // 5. When popped, a seed is widened again, even past this span's ends.
                if (matches && !inRun)
                    stack.emplace_back(x, next);
                inRun = matches;
            }
        }
    }
    // Reached only when no span was refused, so the picture changes completely or not at all.
    pixels = std::move(filled);
    return true;
}

}  // namespace Kelm::Draw
