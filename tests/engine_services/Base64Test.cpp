/*
 * Pins down Base64 as a strict two-way codec: known text pairs, then a round trip over the full
 * byte range, then inputs the decoder must refuse. Decoding returns an optional, so a refusal is
 * an empty result.
 */
#include "engine/Services/Base64.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

using Engine::Base64;

namespace {

TEST(Base64Test, StandardVectorsEncodeAndDecode) {
    const std::pair<const char*, const char*> cases[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
    };
    for (const auto& [plain, encoded] : cases) {
        EXPECT_EQ(Base64::Encode(std::string_view(plain)), encoded);
        const auto decoded = Base64::Decode(encoded);
        ASSERT_TRUE(decoded.has_value()) << encoded;
        EXPECT_EQ(std::string(decoded->begin(), decoded->end()), plain);
    }
}

TEST(Base64Test, EveryByteValueRoundTrips) {
    std::vector<std::uint8_t> bytes;
    // 256 is not a multiple of three, so the run also ends in one leftover byte and two padding
    // signs.
    for (int i = 0; i < 256; ++i) {
        bytes.push_back(static_cast<std::uint8_t>(255 - i));
    }
    const std::string text = Base64::Encode(bytes);
    EXPECT_NE(text.find('+'), std::string::npos);
    EXPECT_NE(text.find('/'), std::string::npos);
    EXPECT_EQ(Base64::Decode(text), bytes);
}

TEST(Base64Test, MalformedTextIsRejected) {
    // The unused-bits entries have a valid shape: 'h' is 33, binary 100001, and after a single
    // byte its low four bits must be zero. So "Zg==" is the accepted spelling of "f" and "Zh==" is
    // not.
    const char* rejects[] = {
        "Zg",  // length not a multiple of four
        "Zg=",      "Zm9vY",
        "Z===",                         // too much padding
        "Zm9v====", "=Zm9",             // padding at the start
        "Zg==Zm9v",                     // padding in the middle
        "Zm=v",     "Zm9v\n",           // white space
        " Zm9v",    "Zm9 ",    "Zm-v",  // URL-safe alphabet is not accepted
        "Zm_v",     "Zm9\xc3",
        "Zh==",  // unused bits set
        "Zm9=",
    };
    for (const char* text : rejects) {
        EXPECT_FALSE(Base64::Decode(text).has_value()) << text;
    }
}

}  // namespace
