/*
 * Checks that Gzip gives the same bytes for the same input, restores text and binary data, and
 * refuses damaged, foreign or oversized input with an error text. Most tests pack data first and
 * then alter the packed bytes at known places, such as the header, the body or the 8-byte trailer.
 * The trailer holds the CRC-32 and then the length of the original data, both with the low byte
 * first.
 */
#include "engine/Services/Gzip.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

using Engine::Gzip;

namespace {

std::string SampleText() {
    std::string text;
    for (int i = 0; i < 5000; ++i) {
        text +=
            "{\"id\":" + std::to_string(i) + ",\"name\":\"Rider é " + std::to_string(i * 7) + "\"}";
    }
    return text;
}

TEST(GzipTest, SameTextGivesIdenticalBytesWithAFixedHeader) {
    const std::string text = SampleText();
    const auto first = Gzip::Compress(text);
    const auto second = Gzip::Compress(std::string(text));
    EXPECT_EQ(first, second);
    // 18 bytes are the 10-byte header plus the 8-byte trailer. The check must come before the
    // header is copied out, or the range could run past the end.
    ASSERT_GE(first.size(), 18u);
    // Magic, deflate, no flags (no name), time stamp 0, no extra flags at level 6, Unix.
    const std::vector<std::uint8_t> header(first.begin(), first.begin() + 10);
    EXPECT_EQ(header, (std::vector<std::uint8_t>{0x1f, 0x8b, 8, 0, 0, 0, 0, 0, 0, 3}));
    EXPECT_LT(first.size(), text.size() / 4);
}

TEST(GzipTest, RoundTripsTextAndBinaryData) {
    const std::string text = SampleText();
    const auto back = Gzip::DecompressText(Gzip::Compress(text));
    ASSERT_TRUE(back) << back.Error();
    EXPECT_EQ(back.Value(), text);

    const auto empty = Gzip::DecompressText(Gzip::Compress(std::string()));
    ASSERT_TRUE(empty) << empty.Error();
    EXPECT_EQ(empty.Value(), "");

    // Pseudo-random bytes barely compress, which makes them a counterpart to the repetitive text.
    // The fixed seed gives the same data on every run, and the top byte is used because the low
    // bits of such a generator repeat soon.
    std::vector<std::uint8_t> binary(300000);
    std::uint32_t state = 12345;
    for (auto& b : binary) {
        state = state * 1103515245u + 12345u;
        b = static_cast<std::uint8_t>(state >> 24);
    }
    const auto bytes = Gzip::Decompress(Gzip::Compress(binary));
    ASSERT_TRUE(bytes) << bytes.Error();
    EXPECT_EQ(bytes.Value(), binary);
}

TEST(GzipTest, RefusesOutputBeyondTheCap) {
    const std::string zeros(1000000, '\0');
    const auto packed = Gzip::Compress(zeros);
    // The cap applies to the unpacked size and is inclusive: one million zeros fail at 999999 and
    // pass at 1000000.
    const auto refused = Gzip::Decompress(packed, 999999);
    EXPECT_FALSE(refused);
    EXPECT_NE(refused.Error().find("larger than the limit"), std::string::npos);
    EXPECT_FALSE(Gzip::Decompress(packed, 1000));
    const auto exact = Gzip::Decompress(packed, 1000000);
    ASSERT_TRUE(exact) << exact.Error();
    EXPECT_EQ(exact.Value().size(), 1000000u);
}

TEST(GzipTest, EveryTruncationIsRefused) {
    const auto packed = Gzip::Compress(std::string("Hello, hello, hello world"));
    // Cuts at each length from 0 to one byte short of the whole, so header, body and trailer are
    // all broken off somewhere.
    for (std::size_t length = 0; length < packed.size(); ++length) {
        const std::vector<std::uint8_t> cut(packed.begin(), packed.begin() + length);
        const auto result = Gzip::Decompress(cut);
        EXPECT_FALSE(result) << length;
        EXPECT_FALSE(result.Error().empty());
    }
}

TEST(GzipTest, CorruptOrForeignDataIsRefused) {
    const auto packed = Gzip::Compress(SampleText());

    auto flippedBody = packed;
    flippedBody[packed.size() / 2] ^= 0x55;
    EXPECT_FALSE(Gzip::Decompress(flippedBody));

    auto flippedChecksum = packed;
    // In the last 8 bytes the CRC takes offsets -8 to -5 and the length -4 to -1, so -6 changes
    // the checksum and leaves the compressed data intact.
    flippedChecksum[packed.size() - 6] ^= 0x01;  // CRC-32 of the trailer
    const auto badCrc = Gzip::Decompress(flippedChecksum);
    EXPECT_FALSE(badCrc);
    EXPECT_NE(badCrc.Error().find("corrupt"), std::string::npos);

    auto trailing = packed;
    trailing.push_back('x');
    const auto extra = Gzip::Decompress(trailing);
    EXPECT_FALSE(extra);
    EXPECT_NE(extra.Error().find("after the end"), std::string::npos);

    auto twoMembers = packed;
    // The gzip format allows several members in a row, but Decompress accepts exactly one.
    twoMembers.insert(twoMembers.end(), packed.begin(), packed.end());
    EXPECT_FALSE(Gzip::Decompress(twoMembers));

    const std::string plain = "not compressed at all";
    EXPECT_FALSE(Gzip::Decompress(std::vector<std::uint8_t>(plain.begin(), plain.end())));
    // A zlib stream also carries deflate data but begins with 0x78 instead of the gzip magic 0x1f
    // 0x8b.
    const std::vector<std::uint8_t> zlibStream = {0x78, 0x9c, 0x03, 0x00, 0x00, 0x00, 0x00, 0x01};
    EXPECT_FALSE(Gzip::Decompress(zlibStream));
    EXPECT_FALSE(Gzip::Decompress(std::vector<std::uint8_t>{0}));
}

}  // namespace

// The announced size in the trailer only sizes the first buffer: a false one is caught by
// zlib's length check, never trusted for the output or for a huge allocation.
TEST(GzipTest, TheTrailerSizeIsOnlyAHint) {
    std::string text;
    for (int i = 0; text.size() < 300000; ++i)
        text += std::to_string(i * 7919 % 100003) + ",";
    const auto packed = Gzip::Compress(text);
    const auto inflated = Gzip::DecompressText(packed);
    ASSERT_TRUE(inflated) << inflated.Error();
    EXPECT_EQ(inflated.Value(), text);

    // Three sizes too small and one close to 4 GiB, all different from the real length of a little
    // over 300000.
    for (const std::uint32_t announced : {0u, 1u, 4096u, 0xFFFFFFFFu}) {
        auto lying = packed;
        // Overwrites the last four bytes, low byte first: 4096 becomes 00 10 00 00.
        for (int b = 0; b < 4; ++b)
            lying[lying.size() - 4 + b] = static_cast<std::uint8_t>(announced >> (8 * b));
        const auto refused = Gzip::DecompressText(lying);
        EXPECT_FALSE(refused) << announced;
        EXPECT_NE(refused.Error().find("corrupt"), std::string::npos) << announced;
    }
}
