/*
 * Exercises the PNG encoder and decoder with small generated images, then with damaged or hostile
 * byte streams. Valid data has to come back as RGBA with four bytes per pixel, whatever colour
 * type was stored. Bad streams are made by cutting an encoded image short or by splicing
 * hand-built chunks in after its header. Both directions return a result that holds either a value
 * or an error text, so the tests check which it is before reading it.
 */
#include "engine/Services/Png.h"

#include <gtest/gtest.h>
#include <stb/stb_image_write.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

using Engine::Png;

namespace {

// Fills the image row by row, four bytes per pixel. Red follows x, green follows y, blue their sum
// and alpha falls with x, so swapped axes, swapped channels or a lost alpha change the bytes.
// Larger products wrap in the cast: x = 8 gives 320, stored as 64.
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
    // Equal input must give equal bytes, so encoded images can be compared directly.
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
    // The library's writer makes a one-channel file, which Png::Encode is not asked for here. The
    // last argument is the row stride: two pixels of one byte each.
    stbi_write_png_to_func(
        [](void* context, void* data, int size) {
            // The context pointer is the address of bytes, passed below, because a plain function
            // pointer cannot capture it.
            auto* out = static_cast<std::vector<std::uint8_t>*>(context);
            out->insert(out->end(), static_cast<std::uint8_t*>(data),
                        static_cast<std::uint8_t*>(data) + size);
        },
        &bytes, 2, 2, 1, gray.data(), 2);
    const auto decoded = Png::Decode(bytes);
    ASSERT_TRUE(decoded) << decoded.Error();
    // Each gray level is repeated in red, green and blue, and alpha, absent from the source,
    // becomes 255.
    EXPECT_EQ(decoded.Value().rgba, (std::vector<std::uint8_t>{0, 0, 0, 255, 128, 128, 128, 255,
                                                               255, 255, 255, 255, 7, 7, 7, 255}));
}

TEST(PngTest, RefusesImagesBeyondTheDimensionCap) {
    // Width and height are tested apart, each at 9 against a limit of 8, so checking only one of
    // them would fail. Exactly 8 by 8 is still accepted.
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
    // The cuts fall after the signature, after the width inside the header chunk, halfway, and one
    // byte before the closing 12-byte IEND chunk, which also clips the chunk ahead of it.
    for (std::size_t length :
         {std::size_t{8}, std::size_t{20}, bytes.size() / 2, bytes.size() - 13}) {
        EXPECT_FALSE(Png::Decode(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + length)))
            << length;
    }
    Png::Image wrong = Sample(4, 4);
    // A 4x4 image needs 64 bytes; with 63 the encoder must refuse rather than read past the
    // buffer.
    wrong.rgba.pop_back();
    EXPECT_FALSE(Png::Encode(wrong));
    wrong.width = 0;
    EXPECT_FALSE(Png::Encode(wrong));
}

// Turns each pair of hex digits into one byte. An odd last digit is ignored, and writing the bound
// as i + 1 avoids an unsigned underflow on empty text.
std::vector<std::uint8_t> FromHex(std::string_view hex) {
    std::vector<std::uint8_t> bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        bytes.push_back(
            static_cast<std::uint8_t>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
    }
    return bytes;
}

// A chunk with its length, type, data and a CRC the decoder does not check.
std::vector<std::uint8_t> Chunk(const char* type, const std::vector<std::uint8_t>& data) {
    // PNG stores lengths with the highest byte first and counts only the data, not the type or
    // CRC: 1000 becomes 0, 0, 3, 232.
    const auto length = static_cast<std::uint32_t>(data.size());
    std::vector<std::uint8_t> chunk = {
        static_cast<std::uint8_t>(length >> 24), static_cast<std::uint8_t>(length >> 16),
        static_cast<std::uint8_t>(length >> 8), static_cast<std::uint8_t>(length)};
    // Exactly four characters are copied, so type must have at least four; the string's terminator
    // stays out.
    chunk.insert(chunk.end(), type, type + 4);
    chunk.insert(chunk.end(), data.begin(), data.end());
    chunk.insert(chunk.end(), 4, 0);
    return chunk;
}

// An encoded image with extra bytes inserted before its first IDAT chunk.
std::vector<std::uint8_t> InsertBeforeData(const std::vector<std::uint8_t>& png,
                                           const std::vector<std::uint8_t>& extra) {
    // The 12 is the header chunk's length, type and CRC, the 13 its data, so the split falls at
    // byte 33. A shorter input would make the iterators invalid.
    const std::size_t idat = 8 + 12 + 13;  // the signature and the IHDR chunk
    std::vector<std::uint8_t> out(png.begin(), png.begin() + idat);
    out.insert(out.end(), extra.begin(), extra.end());
    out.insert(out.end(), png.begin() + idat, png.end());
    return out;
}

TEST(PngTest, ChunkLengthsAreCheckedBeforeDecoding) {
    // A 1x1 image whose second IDAT claims about 2 GiB, with no data or one byte of it.
    const std::string reproducer =
        "89504e470d0a1a0a0000000d49484452000000010000000108060000001f15c48900000001494441547876"
        "e684e67ffffff049444154";
    for (const std::string& hex : {reproducer, reproducer + "00"}) {
        const auto refused = Png::Decode(FromHex(hex));
        ASSERT_FALSE(refused);
        EXPECT_NE(refused.Error().find("runs past the end of the data"), std::string::npos)
            << refused.Error();
    }

    const auto png = Png::Encode(Sample(4, 4)).Value();
    // The control case: an inserted text chunk with a zero CRC is accepted, so the refusals below
    // come from what the IDAT chunks hold and not from the splicing.
    ASSERT_TRUE(Png::Decode(InsertBeforeData(png, Chunk("tEXt", {'a', 0, 'b'}))));

    const auto empty = Png::Decode(InsertBeforeData(png, Chunk("IDAT", {})));
    ASSERT_FALSE(empty);
    EXPECT_NE(empty.Error().find("first image data chunk is empty"), std::string::npos);

    // More compressed data than an 8x8 image could need, though every chunk is in the file.
    const auto flood =
        Png::Decode(InsertBeforeData(png, Chunk("IDAT", std::vector<std::uint8_t>(1000, 0))), 8);
    // With 8-bit channels, 8 rows of one filter byte and 32 pixel bytes make 264 bytes before
    // compression, far below the 1000 inserted.
    ASSERT_FALSE(flood);
    EXPECT_NE(flood.Error().find("more compressed image data"), std::string::npos);

    // Removes just the IEND chunk, which has no data and so takes 12 bytes; complete pixel data
    // without it is not enough.
    const auto noEnd = Png::Decode(std::vector<std::uint8_t>(png.begin(), png.end() - 12));
    EXPECT_FALSE(noEnd);
}

}  // namespace
