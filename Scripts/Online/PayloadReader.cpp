/*
 * Bounds-checks the fields of a payload: each read ends in Take, which alone moves the offset
 * forward, while the length-prefixed reads put it back when they refuse.
 */
#include "Scripts/Online/PayloadReader.h"

std::span<const std::uint8_t> PayloadReader::Take(std::size_t count) {
    // Comparing with what is left, rather than adding to the offset, cannot overflow for a huge
    // count.
    if (count > Remaining()) {
        throw PayloadTooShort("A field of " + std::to_string(count) + " byte(s) runs past the " +
                              std::to_string(Remaining()) + " left of the payload");
    }
    auto field = payload.subspan(offset, count);
    offset += count;
    return field;
}

std::span<const std::uint8_t> PayloadReader::LengthPrefixed() {
    const std::size_t start = offset;
    const int length = Int32();
    if (length < 0 || static_cast<std::size_t>(length) > Remaining()) {
        // Int32 has already passed the prefix. With 6 bytes left and a length of 10, only 2
        // remain, so the offset goes back to before the prefix.
        offset = start;
        throw PayloadTooShort("An inner length of " + std::to_string(length) +
                              " does not fit in the payload");
    }
    return Take(static_cast<std::size_t>(length));
}

std::string PayloadReader::Json() {
    const std::size_t start = offset;
    auto bytes = LengthPrefixed();
    if (bytes.size() > MaxJsonBytes) {
        offset = start;
        throw PayloadTooShort("An inner JSON text of " + std::to_string(bytes.size()) +
                              " bytes is too long");
    }
    return std::string(bytes.begin(), bytes.end());
}
