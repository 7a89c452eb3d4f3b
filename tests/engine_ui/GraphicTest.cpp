/*
 * Checks the geometry and pixel rules of the drawn widgets without drawing anything: the part of
 * an image left by its fill, the rectangle a sprite keeps its proportions in, the quads of a line
 * and the bounds of a texture. Rectangles are in the object's own space with the pivot at the
 * centre, so a 200 x 40 bar starts at (-100, -20).
 */
#include "UIFixture.h"

using namespace Engine;

namespace {

struct Graphics : UIFixture {};

TEST_F(Graphics, FillAmountsCutTheImage) {
    GameObject& bar = Make("Bar", nullptr, {200, 40});
    Image& image = *bar.AddComponent<Image>();
    ExpectRect(image.FilledRect(), -100, -20, 200, 40);  // Simple ignores the fill
    image.type = Image::ImageType::Filled;
    struct Case {
        Image::FillMethod method;
        int origin;
        float amount;
        Rect expected;
    };
    // Origin 0 fills from the left or bottom and origin 1 from the right or top. A quarter of 200
    // is 50, so from the right the strip starts at 100 - 50 = 50.
    const Case cases[] = {
        {Image::FillMethod::Horizontal, 0, 0.25f, {-100, -20, 50, 40}},
        {Image::FillMethod::Horizontal, 1, 0.25f, {50, -20, 50, 40}},
        {Image::FillMethod::Vertical, 0, 0.5f, {-100, -20, 200, 20}},
        {Image::FillMethod::Vertical, 1, 0.5f, {-100, 0, 200, 20}},
        {Image::FillMethod::Horizontal, 0, 1.5f, {-100, -20, 200, 40}},  // clamped
        {Image::FillMethod::Horizontal, 0, -1.0f, {-100, -20, 0, 40}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.amount);
        image.fillMethod = c.method;
        image.fillOrigin = c.origin;
        image.fillAmount = c.amount;
        ExpectRect(image.FilledRect(), c.expected.x, c.expected.y, c.expected.width,
                   c.expected.height);
    }
    image.fillMethod = Image::FillMethod::Radial360;
    image.SetFillAmount(0.75f);
    // Three quarters of 360 degrees.
    EXPECT_FLOAT_EQ(image.FilledAngle(), 270);
    image.SetFillAmount(2);
    // The setter clamps what it stores, while the 1.5 written straight to the field above was
    // clamped only when the rectangle was worked out.
    EXPECT_FLOAT_EQ(image.fillAmount, 1);
}

TEST_F(Graphics, PreserveAspectCentresTheSprite) {
    GameObject& icon = Make("Icon", nullptr, {200, 100});
    Image& image = *icon.AddComponent<Image>();
    image.spriteSize = {50, 50};
    image.preserveAspect = true;
    // The smaller of the two scales wins: 200 / 50 = 4 and 100 / 50 = 2, so the square is drawn at
    // 100 x 100. The 400 x 100 sprite below gets 0.5 and becomes 200 x 50.
    ExpectRect(image.DrawRect(), -50, -50, 100, 100);
    image.spriteSize = {400, 100};
    ExpectRect(image.DrawRect(), -100, -25, 200, 50);
    image.preserveAspect = false;
    ExpectRect(image.DrawRect(), -100, -50, 200, 100);
    EXPECT_FLOAT_EQ(image.PreferredWidth(), 400);
}

TEST_F(Graphics, LineRendererBuildsQuadsAlongItsPoints) {
    GameObject& graph = Make("Graph", nullptr, {100, 50});
    UILineRenderer& line = *graph.AddComponent<UILineRenderer>();
    // Points are fractions of the rectangle: (0, 0) is its lower left corner (-50, -25) and (1, 1)
    // its upper right (50, 25).
    line.relativeSize = true;
    line.points = {{0, 0}, {1, 0}, {1, 1}};
    line.lineThickness = 4;
    std::vector<Vector2> local = line.LocalPoints();
    ASSERT_EQ(local.size(), 3u);
    EXPECT_EQ(local[0], Vector2(-50, -25));
    EXPECT_EQ(local[2], Vector2(50, 25));
    // 100 along the bottom plus 50 up the side.
    EXPECT_FLOAT_EQ(line.Length(), 150);
    std::vector<std::array<Vector2, 4>> quads = line.SegmentQuads();
    ASSERT_EQ(quads.size(), 2u);
    // A thickness of 4 puts 2 on either side of the line at y -25, hence -27 and -23 at opposite
    // corners.
    EXPECT_EQ(quads[0][0], Vector2(-50, -27));
    EXPECT_EQ(quads[0][2], Vector2(50, -23));
    line.points = {{3, 4}};
    // A single point has no segment to draw.
    EXPECT_TRUE(line.SegmentQuads().empty());
}

TEST_F(Graphics, TexturesKeepPixelsAndRejectBadSizes) {
    auto texture = std::make_shared<Texture2D>(4, 2);
    texture->SetPixel(3, 1, Color(1, 0, 0, 1));
    texture->SetPixel(9, 9, Color::white);  // outside: ignored
    EXPECT_EQ(texture->GetPixel32(3, 1), Color32(255, 0, 0, 255));
    // (7, 5) is pulled back to the last column and row, (3, 1), the red pixel set above.
    EXPECT_EQ(texture->GetPixel32(7, 5), Color32(255, 0, 0, 255));  // reads clamp
    EXPECT_EQ(texture->GetPixel32(0, 0), Color32(0, 0, 0, 0));
    EXPECT_THROW(Texture2D(-1, 3), std::invalid_argument);
    // A 4 x 2 texture needs 8 pixels; a list of 3 is refused.
    EXPECT_THROW(texture->SetPixels(std::vector<Color32>(3)), std::invalid_argument);
    RawImage& raw = *Make("Kit").AddComponent<RawImage>();
    raw.texture = texture;
    EXPECT_EQ(raw.texture->Width(), 4);
}

}  // namespace
