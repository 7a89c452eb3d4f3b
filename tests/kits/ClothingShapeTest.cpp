// Garment pictures in the interface are cut to their garment's outline.
#include <gtest/gtest.h>

#include "Scripts/UI/ClothingShape.h"

namespace {

TEST(ClothingShape, OutlinesOfAJerseyAndShorts) {
    const struct {
        const char* type;
        float x, y;
        bool inside;
    } cases[] = {
        {"Jerseys", 0.5f, 0.4f, true},    // chest
        {"Jerseys", 0.5f, 0.95f, false},  // the collar's cut
        {"Jerseys", 0.9f, 0.6f, true},    // a sleeve near its cuff
        {"Jerseys", 0.9f, 0.2f, false},   // under the sleeve, beside the body
        {"Jerseys", 0.02f, 0.7f, false},  // past the cuff
        {"Skinsuits", 0.9f, 0.2f, false},
        {"Shorts", 0.3f, 0.3f, true},   // a leg
        {"Shorts", 0.5f, 0.3f, false},  // between the legs
        {"Shorts", 0.5f, 0.7f, true},   // the waist
        {"Shorts", 0.5f, 0.95f, false},
        {"Socks", 0.02f, 0.98f, true},  // no outline: the whole square
    };
    for (const auto& c : cases)
        EXPECT_EQ(ClothingShape::Inside(c.type, c.x, c.y), c.inside)
            << c.type << " at " << c.x << ", " << c.y;
    EXPECT_TRUE(ClothingShape::HasOutline("Jerseys"));
    EXPECT_FALSE(ClothingShape::HasOutline("Gloves"));
}

TEST(ClothingShape, TheCutPictureKeepsItsColoursInsideAndIsSeeThroughOutside) {
    // A picture of another size: sampled to the cut's size, top half red, bottom half blue.
    Engine::Texture2D picture(10, 20);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 10; ++x)
            picture.SetPixel32(
                x, y, y >= 10 ? Engine::Color32{200, 0, 0, 255} : Engine::Color32{0, 0, 200, 255});
    const auto cut = ClothingShape::Cut(&picture, "Jerseys");
    ASSERT_TRUE(cut);
    constexpr int S = ClothingShape::Size;
    ASSERT_EQ(cut->Width(), S);
    ASSERT_EQ(cut->Height(), S);
    EXPECT_EQ(cut->GetPixel32(S / 2, S / 4), (Engine::Color32{0, 0, 200, 255}));
    EXPECT_EQ(cut->GetPixel32(S / 2, S * 3 / 4), (Engine::Color32{200, 0, 0, 255}));
    EXPECT_EQ(cut->GetPixel32(1, 1).a, 0) << "beside the body, below the sleeve";
    EXPECT_EQ(cut->GetPixel32(S / 2, S - 2).a, 0) << "the collar";
    EXPECT_EQ(ClothingShape::Cut(nullptr, "Jerseys"), nullptr);
    const Engine::Texture2D empty;
    EXPECT_EQ(ClothingShape::Cut(&empty, "Jerseys"), nullptr);
}

}  // namespace
