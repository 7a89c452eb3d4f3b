/*
 * Pins down, pixel by pixel, what the PaintCanvas tools draw on a small white surface. A test
 * makes a canvas, calls a tool, and compares the surface with rows of text that PaintGrid builds
 * from its pixels. The draw tools are given local points with negative y, while SetPixelSafe,
 * FillAt and PixelWrapped are given a column and a row counted from the bottom. On a surface 7
 * high, local y -3 is therefore row 4 and the third line of an expected picture.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Scripts/Presentation/PaintCanvas.h"
#include "kits/PaintGrid.h"

using Kelm::Draw::PaintCanvas;
using Grid = std::vector<std::string>;

namespace {

// Pixels are stored bottom row first and PaintGrid turns them over, so a failed comparison prints
// a picture that is the right way up.
Grid Of(const PaintCanvas& canvas) {
    return PaintGrid(canvas.Pixels(), canvas.Width(), canvas.Height());
}

// A 9 x 7 white surface; points are local (y negative inside, -1 is the top row).
PaintCanvas Blank() {
    return PaintCanvas(9, 7, White);
}

}  // namespace

// Table test: a case holds a label, one drawing call and the whole expected surface, so a stray
// pixel anywhere fails it as surely as a missing one.
TEST(PaintCanvasTools, EachToolPaintsExactlyItsPixels) {
    struct Case {
        const char* what;
        std::function<void(PaintCanvas&)> paint;
        Grid expected;
    };
    const Case cases[] = {
        {"a line is a 3 x 3 block per step, ends included",
         [](PaintCanvas& c) {
             // The 3 x 3 block moves from column 2 to column 5 and reaches one pixel beyond both
             // ends, which gives columns 1 to 6 on three rows.
             c.DrawLine({2, -3}, {5, -3}, Black);
         },
         {".........", ".######..", ".######..", ".######..", ".........", ".........",
          "........."}},
        {"a line of length 0 is the block around its start",
         [](PaintCanvas& c) {
             c.DrawLine({4, -3}, {4, -3}, Black);
         },
         {".........", "...###...", "...###...", "...###...", ".........", ".........",
          "........."}},
        {"halves round to the even pixel",
         [](PaintCanvas& c) {
             // 2.5 goes to 2 and -3.5 goes to -4, so the block is centred on column 2 of the
             // fourth line. Rounding halves away from zero would put it on column 3.
             c.DrawPixel({2.5f, -3.5f}, Black);
         },
         {".........", ".........", ".###.....", ".###.....", ".###.....", ".........",
          "........."}},
        {"a brush of width 5 stamps a disc of radius 2",
         [](PaintCanvas& c) {
             // Width 5 gives radius 2. The pixel at offset (1, 1) lies about 1.41 away and is
             // painted, while (2, 1) at about 2.24 is not.
             c.DrawCircle({4, -3}, 5, Black);
         },
         {"....#....", "...###...", "..#####..", "...###...", "....#....", ".........",
          "........."}},
        {"a brush of width 1 stamps one pixel",
         [](PaintCanvas& c) {
             c.DrawCircle({4, -3}, 1, Black);
         },
         {".........", ".........", "....#....", ".........", ".........", ".........",
          "........."}},
        {"a circle's edge keeps radius - thickness <= distance <= radius",
         [](PaintCanvas& c) {
             // With thickness 1 and radius 2, distances from 1 to 2 are kept, so the centre pixel
             // alone drops out of the disc.
             c.DrawBorderCircle({4, -3}, 1, 2, Black);
         },
         {"....#....", "...###...", "..##.##..", "...###...", "....#....", ".........",
          "........."}},
        {"a frame dragged down and right starts at its upper-left corner",
         [](PaintCanvas& c) {
             c.DrawBorderSquare({2, -2}, 1, 4, 3, Black);
         },
         {".........", "..####...", "..#..#...", "..####...", ".........", ".........",
          "........."}},
        {"a frame dragged up and left ends at its lower-right corner",
         [](PaintCanvas& c) {
             // Negative sizes extend left and up from the start point, which still belongs to the
             // frame. The result is the same picture as in the case above.
             c.DrawBorderSquare({5, -4}, 1, -4, -3, Black);
         },
         {".........", "..####...", "..#..#...", "..####...", ".........", ".........",
          "........."}},
        {"a frame as thick as half its size is filled",
         [](PaintCanvas& c) {
             c.DrawBorderSquare({1, -1}, 3, 5, 4, Black);
         },
         {".#####...", ".#####...", ".#####...", ".#####...", ".........", ".........",
          "........."}},
        {"a frame of zero width draws nothing",
         [](PaintCanvas& c) {
             c.DrawBorderSquare({1, -1}, 3, 0, 4, Black);
         },
         {".........", ".........", ".........", ".........", ".........", ".........",
          "........."}},
        {"a brush over the top edge continues on the bottom row",
         [](PaintCanvas& c) {
             // The block's upper line would be row 7 on a surface with rows 0 to 6, and it comes
             // back as row 0.
             c.DrawPixel({4, -1}, Black);
         },
         {"...###...", "...###...", ".........", ".........", ".........", ".........",
          "...###..."}},
        {"a thick line of width 2 is two parallel lines",
         [](PaintCanvas& c) {
             // The two lines run at y -3 and y -4. Both are three pixels high and overlap on two
             // rows, so four rows are painted rather than six.
             c.DrawThickLine({2, -3}, {6, -3}, 2, Black);
         },
         {".........", ".#######.", ".#######.", ".#######.", ".#######.", ".........",
          "........."}},
        {"a thick line below width 2 draws nothing",
         [](PaintCanvas& c) {
             c.DrawThickLine({2, -3}, {6, -3}, 1, Black);
         },
         {".........", ".........", ".........", ".........", ".........", ".........",
          "........."}},
    };
    for (const Case& c : cases) {
        // A new surface per case, so the order of the table doesn't matter.
        PaintCanvas canvas = Blank();
        c.paint(canvas);
        EXPECT_EQ(Of(canvas), c.expected) << c.what;
    }
}

// Starts beside a wall and lets the fill run to the left, top and bottom edges. If it wrapped like
// the brush, it would appear in the columns right of the wall and in the cut-off lower-left
// corner.
TEST(PaintCanvasTools, FillStaysInsideAFourConnectedWallAndNeverWraps) {
    PaintCanvas canvas = Blank();
    // A wall of single pixels: a column, then a diagonal a 4-connected fill cannot cross.
    for (int row = 0; row < 7; ++row)
        canvas.SetPixelSafe(6, row, Black);
    // Sets (2, 0), (1, 1) and (0, 2). They touch only at their corners, so a fill that also
    // stepped diagonally would leak through to (0, 0).
    for (int step = 0; step < 3; ++step)
        canvas.SetPixelSafe(2 - step, step, Black);
    ASSERT_TRUE(canvas.FillAt(4, 1, Red));
    EXPECT_EQ(Of(canvas), (Grid{"rrrrrr#..", "rrrrrr#..", "rrrrrr#..", "rrrrrr#..", "#rrrrr#..",
                                ".#rrrr#..", "..#rrr#.."}));
}

TEST(PaintCanvasTools, FillOfTheSameColourOrOutsideChangesNothing) {
    PaintCanvas canvas = Blank();
    const Grid before = Of(canvas);
    // The start pixel already has the fill colour. The next two starts lie just past the last
    // column, 8, and just below row 0.
    EXPECT_FALSE(canvas.FillAt(3, 3, White));
    EXPECT_FALSE(canvas.FillAt(9, 0, Red));
    EXPECT_FALSE(canvas.FillAt(0, -1, Red));
    EXPECT_EQ(Of(canvas), before);
}

TEST(PaintCanvasTools, FillRefusedAtTheBorderLeavesThePictureAsItWas) {
    PaintCanvas canvas = Blank();
    // With this flag off, a fill whose area touches the edge of the surface has to return false
    // and leave no partial paint.
    canvas.allowFillToBorder = false;
    canvas.DrawBorderSquare({2, -2}, 1, 5, 5, Black);
    const Grid framed = Of(canvas);
    // Outside the frame the fill reaches the edge: refused, nothing painted.
    EXPECT_FALSE(canvas.FillAt(1, 1, Red));
    EXPECT_EQ(Of(canvas), framed);
    // Inside the frame it stays clear of the ring.
    EXPECT_TRUE(canvas.FillAt(4, 3, Red));
    EXPECT_EQ(Of(canvas), (Grid{".........", "..#####..", "..#rrr#..", "..#rrr#..", "..#rrr#..",
                                "..#####..", "........."}));
}

TEST(PaintCanvasTools, OnlyOnSampleMasksTheBrushButNotTheFill) {
    PaintCanvas canvas = Blank();
    auto sample = std::make_shared<Engine::Texture2D>(9, 7);  // transparent
    for (int row = 0; row < 7; ++row)
        sample->SetPixel32(4, row, Black);  // one opaque column
    // The sample works as a stencil for the brush: with offset 0 its column 4 lies over the
    // canvas's column 4, so one column of the 3 x 3 block gets through.
    canvas.sample = sample;
    canvas.sampleOffset = {0, 0};
    canvas.allowOnlyOnSample = true;
    canvas.DrawLine({4, -3}, {4, -3}, Red);
    EXPECT_EQ(Of(canvas), (Grid{".........", "....r....", "....r....", "....r....", ".........",
                                ".........", "........."}));
    // The fill covers the white pixels in columns where the sample is transparent too, and stops
    // at the red ones because they differ from its starting colour.
    canvas.FillAt(0, 0, Black);
    EXPECT_EQ(Of(canvas)[0], "#########");
    EXPECT_EQ(Of(canvas)[1], "####r####");
}

TEST(PaintCanvasTools, PickReadsThePixelWithWrappedAddressing) {
    PaintCanvas canvas = Blank();
    canvas.SetPixelSafe(3, 6, Red);  // the top row
    // Row -1 wraps to 6 and column 12 to 12 - 9 = 3, both landing on the red pixel. The white
    // pixel at row 5 would catch a wrap that is off by one row.
    EXPECT_EQ(canvas.PixelWrapped(3, -1), Red);
    EXPECT_EQ(canvas.PixelWrapped(12, 6), Red);
    EXPECT_EQ(canvas.PixelWrapped(3, 5), White);
}
