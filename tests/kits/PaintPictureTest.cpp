/*
 * Checks how PaintPicture turns a painted surface into Base64 text holding a PNG, and back. The
 * written PNG is read by a separate Python decoder as well as by PaintPicture::Decode, so a
 * mistake shared by encoder and decoder can't cancel itself out. Further tests cover scaling to
 * the requested surface size and the refusal of unusable input. Pixel buffers run from the bottom
 * row up, whereas the Python reader prints from the top down.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Scripts/Content/TailorKit.h"
#include "Scripts/Presentation/PaintPicture.h"
#include "engine/Services/Base64.h"
#include "engine/Services/Png.h"
#include "kits/PaintGrid.h"
#include "support/TempDir.h"

using Kelm::Draw::PaintPicture;

namespace {

// Decodes a PNG with Python's zlib alone (chunks, inflate, the five row filters) and prints
// one line per row from the top, each pixel as eight hex digits RRGGBBAA.
constexpr const char* PythonPngReader = R"(
import struct, sys, zlib
data = open(sys.argv[1], 'rb').read()
assert data[:8] == b'\x89PNG\r\n\x1a\n'
pos, idat = 8, b''
while pos < len(data):
    length, kind = struct.unpack('>I4s', data[pos:pos + 8])
    body = data[pos + 8:pos + 8 + length]
    if kind == b'IHDR':
        width, height, depth, colour = struct.unpack('>IIBB', body[:10])
    elif kind == b'IDAT':
        idat += body
    pos += 12 + length
assert depth == 8
channels = {6: 4, 2: 3, 0: 1, 4: 2}[colour]
raw = zlib.decompress(idat)
stride = width * channels
previous = bytearray(stride)
for row in range(height):
    kind = raw[row * (stride + 1)]
    line = bytearray(raw[row * (stride + 1) + 1:(row + 1) * (stride + 1)])
    for i in range(stride):
        a = line[i - channels] if i >= channels else 0
        b = previous[i]
        c = previous[i - channels] if i >= channels else 0
        if kind == 1: line[i] = (line[i] + a) & 255
        elif kind == 2: line[i] = (line[i] + b) & 255
        elif kind == 3: line[i] = (line[i] + (a + b) // 2) & 255
        elif kind == 4:
            p = a + b - c
            pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
            pred = a if pa <= pb and pa <= pc else (b if pb <= pc else c)
            line[i] = (line[i] + pred) & 255
    out = []
    for x in range(width):
        px = line[x * channels:(x + 1) * channels]
        if channels == 4: r, g, b_, al = px
        elif channels == 3: r, g, b_, al = px[0], px[1], px[2], 255
        elif channels == 1: r = g = b_ = px[0]; al = 255
        else: r = g = b_ = px[0]; al = px[1]
        out.append('%02x%02x%02x%02x' % (r, g, b_, al))
    print(' '.join(out))
    previous = line
)";

// Returns what the command writes to standard output, read until the pipe ends. A pipe that can't
// be opened gives an empty string, and a script that stops early gives too little text, so both
// show up as a mismatch in the caller.
std::string RunCommand(const std::string& command) {
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return output;
    char buffer[4096];
    // A line longer than the buffer arrives in several pieces, which appending joins again.
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr)
        output += buffer;
    pclose(pipe);
    return output;
}

std::string Hex(const Engine::Color32& p) {
    // Eight hex digits and the terminating zero.
    char text[9];
    std::snprintf(text, sizeof text, "%02x%02x%02x%02x", p.r, p.g, p.b, p.a);
    return text;
}

}  // namespace

TEST(PaintPicture, WrittenPngDecodesToTheSamePixelsWithPythonsZlib) {
    // Rows from the bottom, as on the surface; enough variety that every filter may be used.
    const int width = 13;
    const int height = 5;
    std::vector<Engine::Color32> pixels;
    // Red, green and blue vary with position so neighbouring pixels differ. Column 3 has alpha 0
    // but keeps its colour: at row 4 it is 57, 200, 84, 0, expected as 39c85400, so an encoder
    // that cleared or premultiplied hidden colours would fail.
    for (int row = 0; row < height; ++row)
        for (int column = 0; column < width; ++column)
            pixels.emplace_back(static_cast<std::uint8_t>(column * 19),
                                static_cast<std::uint8_t>(row * 50),
                                static_cast<std::uint8_t>((column * row * 7) % 256),
                                static_cast<std::uint8_t>(column == 3 ? 0 : 255 - row));
    const auto text = PaintPicture::Encode(pixels, width, height);
    ASSERT_TRUE(text) << text.Error();
    const auto bytes = Engine::Base64::Decode(text.Value());
    ASSERT_TRUE(bytes);

    TempDir folder("tavrin-paint");
    const auto png = folder / "picture.png";
    const auto script = folder / "read.py";
    // The stream is a temporary that closes at the end of the statement, so the picture is
    // complete on disk before Python opens it. Binary mode keeps the bytes unchanged.
    std::ofstream(png, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes->data()),
               static_cast<std::streamsize>(bytes->size()));
    std::ofstream(script) << PythonPngReader;

    // Builds the text the script should print: top row first, one space between pixels, a newline
    // after each row.
    std::ostringstream expected;
    for (int row = height - 1; row >= 0; --row) {
        for (int column = 0; column < width; ++column)
            expected << (column ? " " : "")
                     << Hex(pixels[static_cast<std::size_t>(row * width + column)]);
        expected << "\n";
    }
    // Needs python3 on the path. The single quotes keep a folder name with spaces in one argument.
    EXPECT_EQ(RunCommand("python3 '" + script.string() + "' '" + png.string() + "'"),
              expected.str());

    // And back through our own decoder to the same surface.
    const auto back = PaintPicture::Decode(text.Value(), width, height);
    ASSERT_TRUE(back) << back.Error();
    EXPECT_EQ(back.Value(), pixels);
}

// Scaling picks one source pixel and never blends, because a mixed colour would print as '?'.
TEST(PaintPicture, PicturesOfAnotherSizeAreScaledToTheSurface) {
    // 2 x 2 (rows from the bottom): red, black / white, transparent.
    const std::vector<Engine::Color32> small{Red, Black, White, Engine::Color32(0, 0, 0, 0)};
    const auto text = PaintPicture::Encode(small, 2, 2).Value();
    const auto bigger = PaintPicture::Decode(text, 4, 3);
    ASSERT_TRUE(bigger);
    // The results fit index * source size / target size, rounded down. Target rows 0, 1, 2 take
    // source rows 0, 0, 1, so the lower source row appears twice, and columns 0 to 3 take 0, 0, 1,
    // 1.
    EXPECT_EQ(PaintGrid(bigger.Value(), 4, 3), (std::vector<std::string>{"..__", "rr##", "rr##"}));
    const auto smaller = PaintPicture::Decode(text, 1, 1);
    ASSERT_TRUE(smaller);
    // By the same rule a 1 x 1 target takes source pixel (0, 0), the lower-left one.
    EXPECT_EQ(smaller.Value(), std::vector<Engine::Color32>{Red});
}

TEST(PaintPicture, BadOrOversizedPicturesAreRefused) {
    // A valid PNG, one pixel over the width limit and one row high to keep it small. As other
    // sizes are scaled to fit, the limit is the one reason to refuse it.
    Engine::Png::Image wide;
    wide.width = Kelm::TailorKit::MaxTextureSize + 1;
    wide.height = 1;
    wide.rgba.assign(static_cast<std::size_t>(wide.width) * 4, 255);
    const std::string tooWide = Engine::Base64::Encode(Engine::Png::Encode(wide).Value());
    // Valid Base64 around bytes that are no PNG, so decoding gets past the first stage and must
    // fail at the second.
    const std::string notPng = Engine::Base64::Encode(std::string_view("hello, not a picture"));
    struct Case {
        const char* what;
        std::string text;
    };
    for (const Case& c : {Case{"not Base64", "@@@@"}, Case{"not a PNG", notPng},
                          Case{"wider than a stored garment may be", tooWide}, Case{"empty", ""}}) {
        const auto decoded = PaintPicture::Decode(c.text, 8, 8);
        EXPECT_FALSE(decoded) << c.what;
        // A refusal must also carry a message, not just a false result.
        EXPECT_FALSE(decoded.Error().empty()) << c.what;
    }
    // A 2 x 2 picture needs 4 pixels, so a buffer of 3 must be refused.
    EXPECT_FALSE(PaintPicture::Encode(std::vector<Engine::Color32>(3), 2, 2));
}
