#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// The bytes of one message, frame or datagram.
using Bytes = std::vector<std::uint8_t>;

// Raised when a payload is shorter than the layout being read from it, or when a length or a
// count inside it does not fit in what is left.
class PayloadTooShort : public std::out_of_range {
public:
    using std::out_of_range::out_of_range;
};

// The game-server codec: numbers in network (big-endian) order, UTF-8 text in fixed-size
// zero-padded fields or unpadded, joining fields into one payload and taking fields off the
// front of a received one. Stateless; safe from any thread.
class ByteTools {
public:
    // The low byte, then its sign extension (0x00 or 0xFF): two bytes, least significant first.
    static Bytes IntTo1Byte(int value);
    static Bytes IntTo2Bytes(int value);  // the low 16 bits
    static Bytes IntTo4Bytes(int value);
    static Bytes IntTo8Bytes(int value);  // sign-extended to 64 bits
    static Bytes FloatTo4Bytes(float value);
    static Bytes DoubleTo8Bytes(double value);
    static Bytes StringToBytes(std::string_view text);
    // Exactly `size` bytes: cut (even inside a multi-byte character) or padded with zeros.
    static Bytes StringToBytes(std::string_view text, int size);
    static Bytes SelectByte(std::uint8_t value);
    // The frame clock's whole seconds since start, as IntTo4Bytes.
    static Bytes GetByteTimestamp();

    // Fewer than 4 bytes are widened by zeros in front; 8 or more give the low 32 bits of
    // the big-endian number; 5 to 7 bytes are an invalid argument.
    static int BytesToInt(std::span<const std::uint8_t> bytes, bool bigEndian = true);
    static float BytesToFloat(std::span<const std::uint8_t> bytes, bool bigEndian = true);
    static double BytesToDouble(std::span<const std::uint8_t> bytes, bool bigEndian = true);
    static std::int64_t BytesToLong(std::span<const std::uint8_t> bytes, bool bigEndian = true);
    // The UTF-8 text of the bytes with every NUL removed; a malformed sequence (a character
    // cut at a field's end) reads as U+FFFD.
    static std::string BytesToString(std::span<const std::uint8_t> bytes);
    static int BitStringToInt(std::string_view bits);
    static Bytes BinaryToBytes(std::string_view bits);
    // One '1' or '0' per bit, from the last bit to the first; a part of it when start or
    // length is above 0.
    static std::string BitArrayToString(const std::vector<bool>& bits, int start, int length);
    static std::string GetHashBytes(std::span<const std::uint8_t> bytes);  // SHA-1, upper case
    static std::string HexDump(std::span<const std::uint8_t> bytes);
    static std::string HexDumpClear(std::span<const std::uint8_t> bytes);

    static Bytes Combine(std::initializer_list<Bytes> arrays);
    static Bytes CombineX(std::initializer_list<Bytes> arrays) { return Combine(arrays); }
    // The first `count` bytes; `bytes` keeps the rest. More than it holds is PayloadTooShort.
    static Bytes ByteShift(Bytes& bytes, int count);
    static Bytes ByteShiftArray(std::span<const std::uint8_t> bytes, int count);
    // `length` bytes from `start`; what lies past the source's end stays zero.
    static Bytes ByteSub(std::span<const std::uint8_t> bytes, int start, int length);
    static Bytes TruncateBytes(const Bytes& bytes, int length);
    static Bytes GetNewBytes(std::span<const std::uint8_t> bytes) {
        return Bytes(bytes.begin(), bytes.end());
    }
    static Bytes GetRandomBytes(int size);
};
