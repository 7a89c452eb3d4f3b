#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "Scripts/Online/ByteTools.h"

// Takes the fields of a received payload off its front, one after the other. It never reads
// past the payload: a field, a length or a count that does not fit in what is left raises
// PayloadTooShort and moves nothing.
class PayloadReader {
public:
    // Inner JSON texts longer than this are refused whatever the payload holds.
    static constexpr std::size_t MaxJsonBytes = 16u * 1024u * 1024u;

    explicit PayloadReader(std::span<const std::uint8_t> payload) : payload(payload) {}

    std::span<const std::uint8_t> Take(std::size_t count);
    int Int32() { return ByteTools::BytesToInt(Take(4)); }
    int UInt16() { return ByteTools::BytesToInt(Take(2)); }
    int UInt8() { return ByteTools::BytesToInt(Take(1)); }
    float Float32() { return ByteTools::BytesToFloat(Take(4)); }
    double Float64() { return ByteTools::BytesToDouble(Take(8)); }
    std::string Text(std::size_t size) { return ByteTools::BytesToString(Take(size)); }
    // The text that runs to the end of the payload.
    std::string RestText() { return ByteTools::BytesToString(Take(Remaining())); }
    // A 4-byte length, then that many bytes; a negative length or one past the end is refused.
    std::span<const std::uint8_t> LengthPrefixed();
    std::string Json();

    std::size_t Remaining() const { return payload.size() - offset; }

private:
    std::span<const std::uint8_t> payload;
    std::size_t offset = 0;
};
