#include "engine/Services/Png.h"

#include <gtest/gtest.h>
#include <stb/stb_image_write.h>

#include <cstdint>
#include <vector>

using Engine::Png;

namespace {

Png::Image Sample(int width, int height) {
    Png::Image image;
    image.width = width;
    image.height = height;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            image.rgba.push_back(static_cast<std::uint8_t>(x * 40));
            image.rgba.push_back(static_cast<std::uint8_t>(y * 90));
            image.rgba.push_back(static_cast<std::uint8_t>(x + y));
            image.rgba.push_back(static_cast<std::uint8_t>(255 - x * 10));
        }
    }
    return image;
}

TEST(PngTest, RoundTripKeepsEveryPixelAndEncodingIsDeterministic) {
    const Png::Image image = Sample(5, 3);
    const auto encoded = Png::Encode(image);
    ASSERT_TRUE(encoded) << encoded.Error();
    EXPECT_EQ(Png::Encode(image).Value(), encoded.Value());
    const auto decoded = Png::Decode(encoded.Value());
    ASSERT_TRUE(decoded) << decoded.Error();
    EXPECT_EQ(decoded.Value().width, 5);
    EXPECT_EQ(decoded.Value().height, 3);
    EXPECT_EQ(decoded.Value().rgba, image.rgba);
}

TEST(PngTest, OtherColourTypesComeBackAsRgba) {
    const std::vector<std::uint8_t> gray = {0, 128, 255, 7};
    std::vector<std::uint8_t> bytes;
    stbi_write_png_to_func(
        [](void* context, void* data, int size) {
            auto* out = static_cast<std::vector<std::uint8_t>*>(context);
            out->insert(out->end(), static_cast<std::uint8_t*>(data),
                        static_cast<std::uint8_t*>(data) + size);
        },
        &bytes, 2, 2, 1, gray.data(), 2);
    const auto decoded = Png::Decode(bytes);
    ASSERT_TRUE(decoded) << decoded.Error();
    EXPECT_EQ(decoded.Value().rgba, (std::vector<std::uint8_t>{0, 0, 0, 255, 128, 128, 128, 255,
                                                               255, 255, 255, 255, 7, 7, 7, 255}));
}

TEST(PngTest, RefusesImagesBeyondTheDimensionCap) {
    const auto wide = Png::Encode(Sample(9, 2)).Value();
    const auto refused = Png::Decode(wide, 8);
    EXPECT_FALSE(refused);
    EXPECT_NE(refused.Error().find("larger than the limit"), std::string::npos);
    EXPECT_FALSE(Png::Decode(Png::Encode(Sample(2, 9)).Value(), 8));
    EXPECT_TRUE(Png::Decode(Png::Encode(Sample(8, 8)).Value(), 8));
}

TEST(PngTest, RefusesForeignTruncatedAndCorruptData) {
    const auto bytes = Png::Encode(Sample(4, 4)).Value();
    EXPECT_FALSE(Png::Decode(std::vector<std::uint8_t>{}));
    EXPECT_FALSE(Png::Decode(std::vector<std::uint8_t>{'G', 'I', 'F', '8', '9', 'a', 0, 0, 0}));
    for (std::size_t length :
         {std::size_t{8}, std::size_t{20}, bytes.size() / 2, bytes.size() - 13}) {
        EXPECT_FALSE(Png::Decode(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + length)))
            << length;
    }
    Png::Image wrong = Sample(4, 4);
    wrong.rgba.pop_back();
    EXPECT_FALSE(Png::Encode(wrong));
    wrong.width = 0;
    EXPECT_FALSE(Png::Encode(wrong));
}

}  // namespace
