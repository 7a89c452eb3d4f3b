/*
 * Checks the MD5, SHA-1 and SHA-256 functions of Digest against published reference values, for
 * text and for byte vectors, and then the raw digests and their conversion to hex.
 */
#include "engine/Services/Digest.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

using Engine::Digest;

namespace {

TEST(DigestTest, KnownMd5AndSha1Vectors) {
    struct Case {
        std::string input;
        const char* md5;
        const char* sha1;
        const char* sha256;
    };
    // The inputs run from empty to many blocks. One million bytes are exactly 15625 blocks of 64,
    // so the padding of the last input needs a block of its own.
    const Case cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e", "da39a3ee5e6b4b0d3255bfef95601890afd80709",
         "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72", "a9993e364706816aba3e25717850c26c9cd0d89d",
         "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"The quick brown fox jumps over the lazy dog", "9e107d9d372bb6826bd81d3542a419d6",
         "2fd4e1c67a2d28fced849ee1bb76e7391b93eb12",
         "d7a8fbb307d7809469ca9abcb0082e4f8d5651e46d3cdb762d02d0bf37c9e592"},
        {std::string(1000000, 'a'), "7707d6ae4e027c70eea2a935c2296f21",
         "34aa973cd4c4daa4f61eeb2bdbad27316534016f",
         "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Digest::Md5Hex(c.input), c.md5);
        EXPECT_EQ(Digest::Sha1Hex(c.input), c.sha1);
        EXPECT_EQ(Digest::Sha256Hex(c.input), c.sha256);
        // The byte vector holds the same bytes as the text, so the MD5 and SHA-1 overloads for
        // vectors must give the same digests.
        const std::vector<std::uint8_t> bytes(c.input.begin(), c.input.end());
        EXPECT_EQ(Digest::Md5Hex(bytes), c.md5);
        EXPECT_EQ(Digest::Sha1Hex(bytes), c.sha1);
    }
}

TEST(DigestTest, RawDigestsMatchTheirHexText) {
    const auto md5 = Digest::Md5(std::string_view("abc"));
    // First and last of the 16 bytes, matching the hex text that starts with 90 and ends with 72.
    EXPECT_EQ(md5[0], 0x90);
    EXPECT_EQ(md5[15], 0x72);
    EXPECT_EQ(Digest::ToHex(Digest::Sha1(std::string_view("abc"))),
              "a9993e364706816aba3e25717850c26c9cd0d89d");
    // Each byte gives two lowercase digits, so 0x00 becomes 00 and 0x0f becomes 0f with its
    // leading zero kept.
    EXPECT_EQ(Digest::ToHex(std::vector<std::uint8_t>{0x00, 0x0f, 0xa0, 0xff}), "000fa0ff");
    // Bytes are hashed as they stand: a zero byte and non-ASCII UTF-8 count.
    EXPECT_NE(Digest::Md5Hex(std::string("a\0b", 3)), Digest::Md5Hex(std::string("ab")));
}

}  // namespace
