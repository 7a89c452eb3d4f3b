/*
 * Converts numbers, text and bit strings to and from byte vectors and cuts or joins those vectors.
 * The integer and floating-point writers go through BigEndian, apart from IntTo1Byte, and the
 * number readers through ReadWidened, so byte order is settled in those two helpers. Readers
 * accept short input and widen it with zeros. Among the slicing methods, only ByteShift changes
 * its argument; it is meant to be called repeatedly to take fields off the front of a payload.
 */
#include "Scripts/Online/ByteTools.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <random>

#include "engine/Core/Time.h"
#include "engine/Services/Digest.h"
#include "engine/UI/Utf8.h"

namespace {

Bytes BigEndian(std::uint64_t value, int width) {
    Bytes out(static_cast<std::size_t>(width));
    // Fills from the last byte backwards, so 0x1234 at width 2 becomes 12 34. Bits above the width
    // are dropped.
    for (int i = width - 1; i >= 0; --i) {
        out[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value & 0xFF);
        value >>= 8;
    }
    return out;
}

// The bytes widened to `width` by zeros in front (big-endian order), or as they come in
// little-endian order widened at the back.
std::uint64_t ReadWidened(std::span<const std::uint8_t> bytes, std::size_t width, bool bigEndian) {
    std::uint64_t value = 0;
    if (bigEndian) {
        for (std::uint8_t b : bytes) {
            value = (value << 8) | b;
        }
        // Keeps the low width bytes. A width of 8 skips the mask because shifting a 64-bit value
        // by 64 is undefined.
        return width < 8 ? value & ((std::uint64_t{1} << (8 * width)) - 1) : value;
    }
    // Starts at the highest byte so that bytes[0] ends up lowest: 34 12 reads as 0x1234. Bytes
    // past the width are ignored.
    for (std::size_t i = std::min(bytes.size(), width); i-- > 0;) {
        value = (value << 8) | bytes[i];
    }
    return value;
}

// Refuses input that ReadWidened would otherwise cut down silently to the width.
void CheckWidth(std::span<const std::uint8_t> bytes, std::size_t most, const char* what) {
    if (bytes.size() > most) {
        throw std::invalid_argument(std::string("Too many bytes for ") + what);
    }
}

}  // namespace

Bytes ByteTools::IntTo1Byte(int value) {
    const auto low = static_cast<std::uint8_t>(value & 0xFF);
    // For example, -2 gives FE FF and 5 gives 05 00.
    return {low, static_cast<std::uint8_t>(low < 0x80 ? 0x00 : 0xFF)};
}

Bytes ByteTools::IntTo2Bytes(int value) {
    return BigEndian(static_cast<std::uint32_t>(value) & 0xFFFF, 2);
}

Bytes ByteTools::IntTo4Bytes(int value) {
    return BigEndian(static_cast<std::uint32_t>(value), 4);
}

Bytes ByteTools::IntTo8Bytes(int value) {
    // Widened while still signed, so -1 becomes eight FF bytes and not four zeros followed by four
    // FFs.
    return BigEndian(static_cast<std::uint64_t>(static_cast<std::int64_t>(value)), 8);
}

Bytes ByteTools::FloatTo4Bytes(float value) {
    // Writes the float's bit pattern, not its rounded value: 1.0f becomes 3F 80 00 00.
    return BigEndian(std::bit_cast<std::uint32_t>(value), 4);
}

Bytes ByteTools::DoubleTo8Bytes(double value) {
    return BigEndian(std::bit_cast<std::uint64_t>(value), 8);
}

Bytes ByteTools::StringToBytes(std::string_view text) {
    return Bytes(text.begin(), text.end());
}

Bytes ByteTools::StringToBytes(std::string_view text, int size) {
    // The buffer starts out as zeros, so short text needs no separate padding step. A negative
    // size gives an empty result.
    Bytes out(static_cast<std::size_t>(std::max(size, 0)), 0);
    std::copy_n(text.begin(), std::min(text.size(), out.size()), out.begin());
    return out;
}

Bytes ByteTools::SelectByte(std::uint8_t value) {
    return {value};
}

Bytes ByteTools::GetByteTimestamp() {
    // The fraction is cut off: 12.9 seconds is sent as 00 00 00 0C.
    return IntTo4Bytes(static_cast<int>(std::trunc(Engine::Time::TimeSinceStart())));
}

int ByteTools::BytesToInt(std::span<const std::uint8_t> bytes, bool bigEndian) {
    if (bytes.size() > 4 && bytes.size() < 8) {
        throw std::invalid_argument("A whole number is read from 1 to 4 or from 8 bytes");
    }
    // In little-endian order the low 32 bits come first, so the other end of the span is kept.
    if (bytes.size() >= 8) {
        // The low 32 bits of the big-endian number.
        bytes = bigEndian ? bytes.last(4) : bytes.first(4);
    }
    // Short input is not sign-extended: FF FF reads as 65535, while four FF bytes read as -1. An
    // empty span gives 0.
    return static_cast<int>(static_cast<std::uint32_t>(ReadWidened(bytes, 4, bigEndian)));
}

float ByteTools::BytesToFloat(std::span<const std::uint8_t> bytes, bool bigEndian) {
    CheckWidth(bytes, 4, "a float");
    return std::bit_cast<float>(static_cast<std::uint32_t>(ReadWidened(bytes, 4, bigEndian)));
}

double ByteTools::BytesToDouble(std::span<const std::uint8_t> bytes, bool bigEndian) {
    CheckWidth(bytes, 8, "a double");
    return std::bit_cast<double>(ReadWidened(bytes, 8, bigEndian));
}

std::int64_t ByteTools::BytesToLong(std::span<const std::uint8_t> bytes, bool bigEndian) {
    CheckWidth(bytes, 8, "a long");
    return static_cast<std::int64_t>(ReadWidened(bytes, 8, bigEndian));
}

std::string ByteTools::BytesToString(std::span<const std::uint8_t> bytes) {
    std::string raw;
    raw.reserve(bytes.size());
    for (std::uint8_t b : bytes) {
        // Takes away the zero padding that the fixed-size StringToBytes adds.
        if (b != 0) {
            raw.push_back(static_cast<char>(b));
        }
    }
    return Engine::Utf8::Encode(Engine::Utf8::Decode(raw));
}

int ByteTools::BitStringToInt(std::string_view bits) {
    std::string padded(bits);
    // Without the padding, fewer than eight digits would make no whole byte: "101" becomes
    // "00000101" and reads as 5.
    if (padded.size() < 8) {
        padded.insert(0, 8 - padded.size(), '0');
    }
    const Bytes bytes = BinaryToBytes(padded);
    // BytesToInt throws on these sizes, hence the zeros in front.
    if (bytes.size() > 4 && bytes.size() < 8) {
        // Widen a 5- to 7-byte number to the 8 whose low 32 bits are read.
        Bytes wide(8 - bytes.size(), 0);
        wide.insert(wide.end(), bytes.begin(), bytes.end());
        return BytesToInt(wide, true);
    }
    return BytesToInt(bytes, true);
}

Bytes ByteTools::BinaryToBytes(std::string_view bits) {
    Bytes out;
    // Takes whole groups of eight from the left; digits left over at the end are dropped. A
    // character other than '1' counts as 0.
    for (std::size_t i = 0; i + 8 <= bits.size(); i += 8) {
        std::uint8_t b = 0;
        for (std::size_t k = 0; k < 8; ++k) {
            b = static_cast<std::uint8_t>((b << 1) | (bits[i + k] == '1' ? 1 : 0));
        }
        out.push_back(b);
    }
    return out;
}

std::string ByteTools::BitArrayToString(const std::vector<bool>& bits, int start, int length) {
    std::string text;
    for (std::size_t i = bits.size(); i-- > 0;) {
        text.push_back(bits[i] ? '1' : '0');
    }
    // start and length apply to the reversed text. Bits 1,0,0,0 give "0001", and start 2 with
    // length 2 gives "01". A start above 0 with length 0 gives an empty string.
    if (start > 0 || length > 0) {
        // Clamped because substr throws when the position lies past the end.
        const auto from = std::min(static_cast<std::size_t>(std::max(start, 0)), text.size());
        return text.substr(from, static_cast<std::size_t>(std::max(length, 0)));
    }
    return text;
}

std::string ByteTools::GetHashBytes(std::span<const std::uint8_t> bytes) {
    std::string hex = Engine::Digest::Sha1Hex(bytes);
    std::transform(hex.begin(), hex.end(), hex.begin(),
                   [](char c) { return static_cast<char>(std::toupper(c)); });
    return hex;
}

std::string ByteTools::HexDump(std::span<const std::uint8_t> bytes) {
    return Engine::Digest::ToHex(bytes);
}

std::string ByteTools::HexDumpClear(std::span<const std::uint8_t> bytes) {
    std::string text;
    for (std::uint8_t b : bytes) {
        const std::uint8_t one[1] = {b};
        text += Engine::Digest::ToHex(one);
        // The last byte is followed by a space too.
        text.push_back(' ');
    }
    return text;
}

Bytes ByteTools::Combine(std::initializer_list<Bytes> arrays) {
    std::size_t total = 0;
    for (const Bytes& part : arrays) {
        total += part.size();
    }
    Bytes out;
    out.reserve(total);
    for (const Bytes& part : arrays) {
        out.insert(out.end(), part.begin(), part.end());
    }
    return out;
}

Bytes ByteTools::ByteShift(Bytes& bytes, int count) {
    // Checked before anything is cut, so bytes is unchanged when this throws.
    if (count < 0 || static_cast<std::size_t>(count) > bytes.size()) {
        throw PayloadTooShort("The payload holds " + std::to_string(bytes.size()) +
                              " byte(s), not " + std::to_string(count));
    }
    // The head is copied out before bytes is replaced. Taking 2 from 1,2,3 returns 1,2 and leaves
    // 3.
    Bytes head(bytes.begin(), bytes.begin() + count);
    bytes = Bytes(bytes.begin() + count, bytes.end());
    return head;
}

Bytes ByteTools::ByteShiftArray(std::span<const std::uint8_t> bytes, int count) {
    // Unlike ByteShift, this clamps the count and leaves the source alone: skipping too many bytes
    // gives an empty result, and a negative count skips none.
    const auto skip = std::min(static_cast<std::size_t>(std::max(count, 0)), bytes.size());
    return Bytes(bytes.begin() + static_cast<std::ptrdiff_t>(skip), bytes.end());
}

Bytes ByteTools::ByteSub(std::span<const std::uint8_t> bytes, int start, int length) {
    Bytes out(static_cast<std::size_t>(std::max(length, 0)), 0);
    const auto from = static_cast<std::size_t>(std::max(start, 0));
    // The result has the asked length whatever the source holds: 3 bytes from position 2 of 1,2,3
    // are 3,0,0. A negative start reads from 0.
    for (std::size_t i = 0; i < out.size() && from + i < bytes.size(); ++i) {
        out[i] = bytes[from + i];
    }
    return out;
}

Bytes ByteTools::TruncateBytes(const Bytes& bytes, int length) {
    if (length <= 0) {
        throw std::invalid_argument("No length provided to truncate byte array");
    }
    // Asking for more than there is returns the whole input without padding.
    if (static_cast<std::size_t>(length) >= bytes.size()) {
        return bytes;
    }
    return Bytes(bytes.begin(), bytes.begin() + length);
}

Bytes ByteTools::GetRandomBytes(int size) {
    std::minstd_rand generator(std::random_device{}());
    Bytes out(static_cast<std::size_t>(std::max(size, 0)));
    for (std::uint8_t& b : out) {
        b = static_cast<std::uint8_t>(generator() & 0xFF);
    }
    return out;
}
