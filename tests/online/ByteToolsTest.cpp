/*
 * Checks the conversions between values and wire bytes in both directions, the helpers that cut
 * fields off a payload, and the reader that walks a payload field by field. Two tables hold one
 * case per encoder or integer width, and each row becomes a test of its own. The plain tests after
 * them cover round trips, refused lengths and what a failed call leaves behind. The cases share no
 * state, so they may run in any order. A changed expectation here means a changed byte layout,
 * which the other end of the connection would have to follow.
 */
#include <gtest/gtest.h>

#include <string>

#include "Scripts/Online/ByteTools.h"
#include "Scripts/Online/PayloadReader.h"

namespace {

// The encoder has already run by the time a row exists: encoded holds its result, and the test
// body just compares two byte strings. The name becomes part of the test's name.
struct EncodeCase {
    const char* name;
    Bytes encoded;
    Bytes expected;
};

class Encoders : public ::testing::TestWithParam<EncodeCase> {};

TEST_P(Encoders, WriteBigEndian) {
    EXPECT_EQ(GetParam().encoded, GetParam().expected);
}

// Case names must be unique in the table and made of letters and digits, because the lambda at the
// end turns them into test names. The one-byte encoder gives two bytes, the second repeating the
// top bit of the first: 200 is 0xC8, so 0xFF follows, while 1 is followed by 0x00. The two-byte
// encoder keeps the low 16 bits: 70000 is 0x11170, which leaves 0x11 0x70. Text longer than its
// field is cut without a terminator, shorter text is filled up with zeros.
INSTANTIATE_TEST_SUITE_P(
    Table, Encoders,
    ::testing::Values(
        EncodeCase{"OneByteSmall", ByteTools::IntTo1Byte(1), {0x01, 0x00}},
        EncodeCase{"OneByteHigh", ByteTools::IntTo1Byte(200), {0xC8, 0xFF}},
        EncodeCase{"OneByteNegative", ByteTools::IntTo1Byte(-1), {0xFF, 0xFF}},
        EncodeCase{"TwoBytes", ByteTools::IntTo2Bytes(0x1234), {0x12, 0x34}},
        EncodeCase{"TwoBytesMinusOne", ByteTools::IntTo2Bytes(-1), {0xFF, 0xFF}},
        EncodeCase{"TwoBytesWrap", ByteTools::IntTo2Bytes(70000), {0x11, 0x70}},
        EncodeCase{"FourBytesMinusTwo", ByteTools::IntTo4Bytes(-2), {0xFF, 0xFF, 0xFF, 0xFE}},
        EncodeCase{"FourBytes", ByteTools::IntTo4Bytes(0x01020304), {0x01, 0x02, 0x03, 0x04}},
        EncodeCase{"EightBytesNegative",
                   ByteTools::IntTo8Bytes(-2),
                   {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE}},
        EncodeCase{"EightBytes", ByteTools::IntTo8Bytes(5), {0, 0, 0, 0, 0, 0, 0, 5}},
        EncodeCase{"Float", ByteTools::FloatTo4Bytes(1.5f), {0x3F, 0xC0, 0x00, 0x00}},
        EncodeCase{"Double", ByteTools::DoubleTo8Bytes(1.25), {0x3F, 0xF4, 0, 0, 0, 0, 0, 0}},
        EncodeCase{"PaddedText", ByteTools::StringToBytes("abc", 6), {'a', 'b', 'c', 0, 0, 0}},
        EncodeCase{"CutText", ByteTools::StringToBytes("abcdef", 3), {'a', 'b', 'c'}},
        EncodeCase{"FullTextNoTerminator", ByteTools::StringToBytes("abc", 3), {'a', 'b', 'c'}},
        // "é" is 0xC3 0xA9: a field of 2 keeps only its first byte.
        EncodeCase{"CutInsideCharacter", ByteTools::StringToBytes("a\xC3\xA9", 2), {'a', 0xC3}},
        EncodeCase{"UnpaddedText", ByteTools::StringToBytes("h\xC3\xA9"), {'h', 0xC3, 0xA9}},
        EncodeCase{"Combine", ByteTools::Combine({{1}, {}, {2, 3}}), {1, 2, 3}}),
    [](const auto& info) { return std::string(info.param.name); });

// The expected value is a long long so that the smallest 32-bit number can be written as a plain
// literal.
struct DecodeCase {
    const char* name;
    Bytes bytes;
    long long expected;
};

class IntDecoders : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(IntDecoders, ReadWidthsAsTheProtocolSays) {
    EXPECT_EQ(ByteTools::BytesToInt(GetParam().bytes, true), GetParam().expected);
}

// Width decides the sign: one and two bytes read as unsigned, so 0xFF 0xFE is 65534, while four
// bytes read as two's complement, so the same ending after two 0xFF bytes is -2. Of eight bytes
// the low four count, which is why the 1 in the upper half does not show in the result 7. No bytes
// at all give 0 and no error.
INSTANTIATE_TEST_SUITE_P(
    Table, IntDecoders,
    ::testing::Values(DecodeCase{"OneByteUnsigned", {0x80}, 128},
                      DecodeCase{"OneByteTop", {0xFF}, 255},
                      DecodeCase{"TwoBytesNeverNegative", {0xFF, 0xFE}, 65534},
                      DecodeCase{"TwoBytesTop", {0xFF, 0xFF}, 65535},
                      DecodeCase{"ThreeBytes", {0x01, 0x00, 0x00}, 65536},
                      DecodeCase{"FourBytesSigned", {0xFF, 0xFF, 0xFF, 0xFE}, -2},
                      DecodeCase{"FourBytesMin", {0x80, 0, 0, 0}, -2147483648LL},
                      DecodeCase{"EightBytesLowHalf", {0, 0, 0, 1, 0, 0, 0, 7}, 7},
                      DecodeCase{"Empty", {}, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ByteTools, RoundTripsEveryWidthSignedAndUnsigned) {
    for (int value : {0, 1, -1, 127, 128, 255, 32767, -32768, 65535, 2147483647, -2147483647}) {
        EXPECT_EQ(ByteTools::BytesToInt(ByteTools::IntTo4Bytes(value)), value);
        // Two bytes lose the sign and the upper half: -1 comes back as 65535 and -32768 as 32768,
        // hence the mask on the expected side.
        EXPECT_EQ(ByteTools::BytesToInt(ByteTools::IntTo2Bytes(value)), value & 0xFFFF);
        // Reading eight bytes as an int works for these values because each fits in the low four
        // bytes.
        EXPECT_EQ(ByteTools::BytesToInt(ByteTools::IntTo8Bytes(value)), value);
        EXPECT_EQ(ByteTools::BytesToLong(ByteTools::IntTo8Bytes(value)), value);
    }
    for (float value : {0.0f, -0.5f, 3.25e7f, 1e-30f}) {
        EXPECT_EQ(ByteTools::BytesToFloat(ByteTools::FloatTo4Bytes(value)), value);
    }
    EXPECT_EQ(ByteTools::BytesToDouble(ByteTools::DoubleTo8Bytes(-1.0e300)), -1.0e300);
    // Little-endian order reads the same bytes the other way round.
    EXPECT_EQ(ByteTools::BytesToInt(Bytes{0x02, 0x01}, false), 0x0102);
}

// Widths between four and eight bytes have no meaning as an int, so they throw instead of being
// cut or padded; both ends of that gap are tried.
TEST(ByteTools, RefusesFiveToSevenBytesForAnInt) {
    EXPECT_THROW(ByteTools::BytesToInt(Bytes(5, 0)), std::invalid_argument);
    EXPECT_THROW(ByteTools::BytesToInt(Bytes(7, 0)), std::invalid_argument);
}

TEST(ByteTools, TextDropsNulsAndMarksACutCharacter) {
    EXPECT_EQ(ByteTools::BytesToString(ByteTools::StringToBytes("abc", 6)), "abc");
    // Zeros are dropped wherever they stand, not just at the end: the text goes on after one in
    // the middle.
    EXPECT_EQ(ByteTools::BytesToString(Bytes{'a', 0, 'b'}), "ab");
    EXPECT_EQ(ByteTools::BytesToString(Bytes{}), "");
    // A 200-byte text of two-byte characters with an odd start cut at 128 bytes: the last
    // character loses its second byte and reads back as U+FFFD.
    std::string text = "x";
    // The length stays odd (1, 3, 5 and so on), so each two-byte character starts at an odd index.
    // Index 127, the last one kept by a cut at 128, therefore holds a first byte without its
    // second.
    while (text.size() < 200) {
        text += "\xC3\xA9";
    }
    const Bytes field = ByteTools::StringToBytes(text, 128);
    ASSERT_EQ(field.size(), 128u);
    EXPECT_EQ(field, Bytes(text.begin(), text.begin() + 128));
    const std::string back = ByteTools::BytesToString(field);
    // The replacement character takes three bytes, so the text read back is 127 whole bytes plus
    // those three.
    EXPECT_EQ(back.substr(back.size() - 3), "\xEF\xBF\xBD");
    EXPECT_EQ(back.substr(0, back.size() - 3), text.substr(0, 127));
}

TEST(ByteTools, ShiftTakesFieldsOffTheFront) {
    Bytes payload{0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    EXPECT_EQ(ByteTools::ByteShift(payload, 4), (Bytes{0, 1, 2, 3}));
    EXPECT_EQ(payload, (Bytes{4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(ByteTools::ByteShift(payload, 6).size(), 6u);
    EXPECT_TRUE(payload.empty());
    Bytes shortOne{1, 2};
    // A failed shift must leave the payload as it was, which the next line checks; a caller can
    // then still read it another way.
    EXPECT_THROW(ByteTools::ByteShift(shortOne, 3), PayloadTooShort);
    EXPECT_EQ(shortOne, (Bytes{1, 2}));
    EXPECT_EQ(ByteTools::ByteShiftArray(Bytes{1, 2, 3}, 1), (Bytes{2, 3}));
    // The arguments are start and length. Starting at 2 just one byte is left, and the other two
    // asked for come back as zeros rather than as an error.
    EXPECT_EQ(ByteTools::ByteSub(Bytes{1, 2, 3}, 2, 3), (Bytes{3, 0, 0}));
}

TEST(ByteTools, TruncateNeedsALength) {
    const Bytes bytes{1, 2, 3};
    try {
        ByteTools::TruncateBytes(bytes, 0);
        // Reached when a length of 0 did not throw.
        FAIL();
    } catch (const std::invalid_argument& error) {
        EXPECT_STREQ(error.what(), "No length provided to truncate byte array");
    }
    EXPECT_EQ(ByteTools::TruncateBytes(bytes, 3), bytes);
    EXPECT_EQ(ByteTools::TruncateBytes(bytes, 2), (Bytes{1, 2}));
}

TEST(ByteTools, BitsHexAndHashes) {
    EXPECT_EQ(ByteTools::HexDump(Bytes{0x0A, 0xFF}), "0aff");
    EXPECT_EQ(ByteTools::HexDumpClear(Bytes{0x0A, 0xFF}), "0a ff ");
    EXPECT_EQ(ByteTools::BitStringToInt("101"), 5);
    EXPECT_EQ(ByteTools::BitStringToInt("0000000100000000"), 256);
    // Whole groups of eight bits become bytes; the three bits left over at the end, 101, are
    // dropped.
    EXPECT_EQ(ByteTools::BinaryToBytes("1111111100000001101"), (Bytes{0xFF, 0x01}));
    // The highest index is written first, so the true at index 0 ends up as the last character.
    // With 0, 0 the whole text comes back, with 1, 2 its last two characters.
    EXPECT_EQ(ByteTools::BitArrayToString({true, false, false}, 0, 0), "001");
    EXPECT_EQ(ByteTools::BitArrayToString({true, false, false}, 1, 2), "01");
    // The digest is compared as text, so its uppercase digits without separators are part of what
    // is checked.
    EXPECT_EQ(ByteTools::GetHashBytes(ByteTools::StringToBytes("abc")),
              "A9993E364706816ABA3E25717850C26C9CD0D89D");
    EXPECT_EQ(ByteTools::GetRandomBytes(5).size(), 5u);
}

TEST(PayloadReader, NeverRunsPastThePayload) {
    const Bytes payload = ByteTools::Combine(
        {ByteTools::IntTo4Bytes(7), ByteTools::IntTo2Bytes(9), ByteTools::StringToBytes("hi", 4)});
    PayloadReader reader(payload);
    EXPECT_EQ(reader.Int32(), 7);
    EXPECT_EQ(reader.UInt16(), 9);
    // Four bytes are left at this point. The refused read of five must not use them up, or the
    // read of four after it would fail.
    EXPECT_THROW(reader.Text(5), PayloadTooShort);
    EXPECT_EQ(reader.Text(4), "hi");
    EXPECT_EQ(reader.Remaining(), 0u);
    EXPECT_THROW(reader.UInt8(), PayloadTooShort);
}

TEST(PayloadReader, RefusesInnerLengthsThatDoNotFit) {
    // Two bytes follow the length, so 5 is too long by three, and the two negative values must not
    // pass as small or wrapped sizes.
    for (int length : {-1, 5, 2147483647, static_cast<int>(0x80000000u)}) {
        const Bytes payload = ByteTools::Combine({ByteTools::IntTo4Bytes(length), Bytes{'{', '}'}});
        PayloadReader reader(payload);
        EXPECT_THROW(reader.Json(), PayloadTooShort) << length;
        // Nothing was taken: the payload can still be read from its start.
        EXPECT_EQ(reader.Remaining(), payload.size());
    }
    const Bytes fits = ByteTools::Combine({ByteTools::IntTo4Bytes(2), Bytes{'{', '}', 'x'}});
    PayloadReader reader(fits);
    // The length of 2 ends the JSON before the x, which is left for the rest of the payload.
    EXPECT_EQ(reader.Json(), "{}");
    EXPECT_EQ(reader.RestText(), "x");
}

}  // namespace
