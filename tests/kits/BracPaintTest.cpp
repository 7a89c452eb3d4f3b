/*
 * Drives a paint surface in a small scene and checks its pixels, its pointer limits and its list
 * of snapshots. Input goes in as a press, drags and a release with frames run between them, or as
 * a single click, and the picture is read back as rows of characters with the top row first.
 * Points are in the surface's own space, with y negative downwards: a one-pixel brush at (4, -3)
 * marks column 4 of row 2, so the row is -y - 1. Undo, redo and loading show their result without
 * a further frame.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Scripts/Content/TailorKit.h"
#include "Scripts/Presentation/BracPaint.h"
#include "Scripts/Presentation/PaintPicture.h"
#include "engine/Engine.h"
#include "engine/UI/EventSystem.h"
#include "engine/UI/UI.h"
#include "kits/PaintGrid.h"
#include "support/UITestHarness.h"

using Kelm::Draw::BracPaint;
using Kelm::Draw::DrawMode;
using Grid = std::vector<std::string>;

namespace {

// Seven rows of nine white pixels. White prints as '.', black as '#', red as 'r' and a transparent
// pixel as '_'.
const Grid BlankGrid(7, ".........");

// A 9 x 7 surface on an 800 x 600 canvas, pivot at its top-left corner, run by the frame loop.
class PaintSurface : public ::testing::Test {
protected:
    // The top-left pivot makes local points run from (0, 0) to (9, -7), which is why the tests
    // press at negative y. The frame at the end comes before a test reads the texture, which Shown
    // dereferences without a check.
    void SetUp() override {
        auto root = runtime.CreateObject("Canvas");
        auto* canvas = root->AddComponent<Engine::Canvas>().Get();
        canvas->pixelSize = {800.0f, 600.0f};
        root->AddComponent<Engine::RectTransform>();
        auto surface = runtime.CreateObject("Paint", &root->transform);
        auto* rect = surface->AddComponent<Engine::RectTransform>().Get();
        rect->sizeDelta = {9, 7};
        rect->pivot = {0, 1};
        rect->anchoredPosition = {-100, 50};
        surface->AddComponent<Engine::RawImage>();
        paint = surface->AddComponent<BracPaint>().Get();
        runtime.RunFrames(1);
    }

    Grid Shown() const {
        const auto& texture = *paint->texture();
        return PaintGrid(texture.Pixels(), texture.Width(), texture.Height());
    }
    void Frame() { runtime.RunFrames(1); }
    // A press, one frame at each point, and the release (with the frame that takes it).
    void Stroke(const std::vector<Engine::Vector2>& points) {
        // Needs at least one point, since front() on an empty list is undefined. With exactly one
        // point the loop is skipped and the stroke is a press and a release, each with its frame.
        paint->Press(points.front());
        Frame();
        for (std::size_t i = 1; i < points.size(); ++i) {
            paint->DragTo(points[i]);
            Frame();
        }
        paint->Release();
        Frame();
    }

    Engine::Runtime runtime;
    // Points at the component made in SetUp, which lives in the runtime's scene, so it must not be
    // used after the runtime is gone.
    BracPaint* paint = nullptr;
};

}  // namespace

TEST_F(PaintSurface, StartsBlankWithItsFirstSnapshotAndTheRectangleSize) {
    ASSERT_TRUE(paint->texture());
    EXPECT_EQ(paint->texture()->Width(), 9);
    EXPECT_EQ(paint->texture()->Height(), 7);
    EXPECT_EQ(Shown(), BlankGrid);
    // The blank picture counts as a snapshot, so one stroke later the count is 2.
    EXPECT_EQ(paint->History().Count(), 1u);
}

TEST_F(PaintSurface, PointerIsClampedInsideTheSurface) {
    struct Case {
        Engine::Vector2 in, out;
    };
    // On the 9 x 7 surface x is held to 1..8 and y to -6..-1, one unit inside each edge. Even the
    // corner (0, 0) moves to (1, -1), while (4, -3) is already inside and stays.
    for (const Case& c : {Case{{-5, 3}, {1, -1}}, Case{{20, -20}, {8, -6}}, Case{{4, -3}, {4, -3}},
                          Case{{0, 0}, {1, -1}}}) {
        paint->SetMousePosition(c.in);
        EXPECT_EQ(paint->mousePosition(), c.out) << c.in.x << "," << c.in.y;
    }
}

TEST_F(PaintSurface, AFreeHandStrokeJoinsItsPointsFrameByFrame) {
    paint->drawMode = DrawMode::Draw;
    paint->lineSettings.radius = 2;
    Stroke({{2, -3}, {5, -3}});
    // Only two points were given, at x 2 and x 5, yet columns 1 to 6 are filled without a gap.
    EXPECT_EQ(Shown(), (Grid{".........", ".######..", ".######..", ".######..", ".######..",
                             ".........", "........."}));
    // The blank start plus one snapshot for the whole stroke, not one for each of its frames.
    EXPECT_EQ(paint->History().Count(), 2u);
    // The next press starts a stroke of its own: no line back to the last point.
    Stroke({{7, -6}});
    EXPECT_EQ(Shown()[5], "......###");
    EXPECT_EQ(Shown()[6], ".......#.");
}

TEST_F(PaintSurface, TheEraserPaintsTransparent) {
    paint->drawMode = DrawMode::Erase;
    paint->lineSettings.radius = 1;
    Stroke({{4, -3}});
    EXPECT_EQ(Shown()[2], "...._....");
}

TEST_F(PaintSurface, AShapeDragShowsOnlyTheShapeOfTheLastFrame) {
    paint->drawMode = DrawMode::Square;
    // The middle point would give a shape reaching to (8, -6), but the result spans only (1, -1)
    // to (4, -3): columns 1 to 3 of rows 0 and 1. The far edges are exclusive.
    Stroke({{1, -1}, {8, -6}, {4, -3}});
    EXPECT_EQ(Shown(), (Grid{".###.....", ".###.....", ".........", ".........", ".........",
                             ".........", "........."}));
    paint->drawMode = DrawMode::Line;
    paint->lineSettings.radius = 2;
    // The drag ends where it began, so the line shrinks to a single dot. The square drawn before
    // stays, because only the shape of the current drag is replaced.
    Stroke({{2, -5}, {6, -2}, {2, -5}});
    EXPECT_EQ(Shown(), (Grid{".###.....", ".###.....", ".........", ".###.....", ".###.....",
                             ".###.....", "........."}));
}

TEST_F(PaintSurface, FillAndPickWorkOnAClick) {
    paint->drawMode = DrawMode::Square;
    paint->lineSettings.radius = 1;
    Stroke({{2, -2}, {7, -6}});
    paint->drawMode = DrawMode::Fill;
    paint->activeColor = {1, 0, 0, 1};
    paint->Click({4, -3});  // seeds one row below the brush's row: inside the frame
    Frame();
    EXPECT_EQ(Shown(), (Grid{".........", "..#####..", "..#rrr#..", "..#rrr#..", "..#####..",
                             ".........", "........."}));
    paint->drawMode = DrawMode::Eyedrop;
    // Picking reads the brush's row, not the fill's. Here (3, -2) is row 1, the black frame; one
    // row lower would be red. For (4, -4) it is row 3, still red, where row 4 would be black.
    paint->Click({3, -2});
    EXPECT_EQ(Engine::Color32(paint->activeColor), Black);
    Frame();
    paint->Click({4, -4});
    EXPECT_EQ(Engine::Color32(paint->activeColor), Red);
    // Every click records a snapshot, even one that changes nothing.
    Frame();
    // The blank start, the square, the fill and the two picks make five.
    EXPECT_EQ(paint->History().Count(), 5u);
}

TEST_F(PaintSurface, UndoAndRedoWalkTheSnapshotsAndANewStrokeDropsTheRedo) {
    paint->drawMode = DrawMode::Draw;
    paint->lineSettings.radius = 1;
    Stroke({{2, -2}});
    const Grid one = Shown();
    Stroke({{6, -5}});
    const Grid two = Shown();
    paint->Undo();
    EXPECT_EQ(Shown(), one);
    paint->Undo();
    EXPECT_EQ(Shown(), BlankGrid);
    paint->Undo();  // stops at the oldest
    EXPECT_EQ(Shown(), BlankGrid);
    paint->Redo();
    paint->Redo();
    EXPECT_EQ(Shown(), two);
    paint->Redo();  // stops at the newest
    EXPECT_EQ(Shown(), two);
    paint->Undo();
    Stroke({{4, -1}});
    // The blank picture, the first stroke and the new one. The undone second stroke was dropped,
    // so the redo below has nothing to move to.
    EXPECT_EQ(paint->History().Count(), 3u);
    const Grid replaced = Shown();
    paint->Redo();
    EXPECT_EQ(Shown(), replaced);
}

TEST_F(PaintSurface, HistoryKeepsOnlyTheLastTenSnapshots) {
    paint->drawMode = DrawMode::Draw;
    paint->lineSettings.radius = 1;
    std::vector<Grid> after;
    for (int i = 0; i < 11; ++i) {
        // Columns repeat after 8 strokes and rows after 6, so the eleven points are all different
        // and each stroke gives a picture unlike the one before it.
        Stroke({{1.0f + static_cast<float>(i % 8), -1.0f - static_cast<float>(i % 6)}});
        after.push_back(Shown());
    }
    EXPECT_EQ(paint->History().Count(), 10u);
    // More undos than there are snapshots, so the walk must stop at the oldest one kept.
    for (int i = 0; i < 20; ++i)
        paint->Undo();
    // The blank surface and the first stroke are gone; the oldest kept is after stroke 2.
    EXPECT_EQ(Shown(), after[1]);
}

TEST_F(PaintSurface, PointerEventsPaintWhereThePlayerPresses) {
    Engine::UITestHarness harness(runtime);
    Engine::EventSystem& events = harness.Events();
    paint->drawMode = DrawMode::Draw;
    paint->lineSettings.radius = 1;
    events.PointerDown(paint->ScreenPoint({2.5f, -2.5f}));
    Frame();
    events.PointerUp(paint->ScreenPoint({2.5f, -2.5f}));
    Frame();
    // The half-pixel point (2.5, -2.5) lands on column 3 of row 1, the pixel a direct press at (3,
    // -2) would mark.
    EXPECT_EQ(Shown()[1], "...#.....");
    EXPECT_EQ(paint->History().Count(), 2u);
}

TEST_F(PaintSurface, StoredPicturesLoadFittedToTheSurface) {
    // A 3 x 7 picture, red on the left column, stretched to 9 x 7.
    std::vector<Engine::Color32> small(21, White);
    for (int row = 0; row < 7; ++row)
        small[static_cast<std::size_t>(row * 3)] = Red;
    Kelm::TailorKit kit;
    kit.SetTextureDataB64(Kelm::Draw::PaintPicture::Encode(small, 3, 7).Value());
    // An empty result means the picture was loaded; otherwise it holds an error. Each source
    // column becomes three wide, 9 / 3, with no blended colours between red and white.
    EXPECT_EQ(paint->ResetTexture(kit), std::nullopt);
    EXPECT_EQ(Shown(), Grid(7, "rrr......"));
    // A loaded picture is a snapshot of its own.
    Frame();
    paint->Undo();
    EXPECT_EQ(Shown(), BlankGrid);
    paint->Redo();
    EXPECT_EQ(Shown(), Grid(7, "rrr......"));

    kit.SetTextureDataB64("not base64!");
    // A picture that can't be decoded reports an error and leaves the shown one as it was.
    EXPECT_NE(paint->ResetTexture(kit), std::nullopt);
    EXPECT_EQ(Shown(), Grid(7, "rrr......"));
}
