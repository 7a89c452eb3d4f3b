/*
 * Packs bytes into one gzip member and unpacks them again with zlib's streaming calls. Both
 * directions feed input and offer output in pieces that fit zlib's 32-bit counters, and grow the
 * output as needed. Decompress and DecompressText share one template that inflates straight into
 * the container they return. Failures while unpacking come back as an error text wrapped in a
 * Result, while Compress throws if zlib cannot start.
 */
#include "engine/Services/Gzip.h"

#include <zlib.h>

#include <fmt/format.h>
#include <algorithm>
#include <limits>
#include <stdexcept>

namespace Engine {

namespace {

constexpr int Level = 6;
constexpr int GzipWindowBits = 15 + 16;  // 32 KiB window, gzip wrapper only
constexpr int MemoryLevel = 8;
constexpr int UnixOsByte = 3;
constexpr std::size_t Chunk = 64 * 1024;
// zlib counts available bytes in a uInt, so no single call can be given more than this.
constexpr std::size_t MaxZlibChunk = std::numeric_limits<uInt>::max();

}  // namespace

std::vector<std::uint8_t> Gzip::Compress(std::span<const std::uint8_t> data) {
    z_stream stream{};
    if (deflateInit2(&stream, Level, Z_DEFLATED, GzipWindowBits, MemoryLevel, Z_DEFAULT_STRATEGY) !=
        Z_OK) {
        throw std::runtime_error("gzip: cannot initialise the compressor");
    }
    gz_header header{};
    header.os = UnixOsByte;
    // Must come after deflateInit2 and before the first deflate(). zlib keeps the pointer, so
    // header has to live until it is written. Its zeroed fields mean no time stamp and no file
    // name.
    deflateSetHeader(&stream, &header);

    std::vector<std::uint8_t> out;
    // deflateBound gives the most that input of this size can need, so the buffer seldom has to
    // grow unless the input spans several pieces.
    out.resize(std::min<std::size_t>(
        deflateBound(&stream, static_cast<uLong>(std::min(data.size(), MaxZlibChunk))),
        MaxZlibChunk));
    std::size_t consumed = 0;
    std::size_t produced = 0;
    int status = Z_OK;
    // Runs at least once, so empty input still gives a complete gzip member.
    do {
        const std::size_t inChunk = std::min(data.size() - consumed, MaxZlibChunk);
        stream.next_in = const_cast<Bytef*>(data.data() + consumed);
        stream.avail_in = static_cast<uInt>(inChunk);
        // Only the last piece may finish the stream. With 6 GiB of input, the first round takes
        // 4294967295 bytes with Z_NO_FLUSH and the second the remaining 2147483649 with Z_FINISH.
        const bool last = consumed + inChunk == data.size();
        do {
            if (produced == out.size()) {
                out.resize(out.size() + Chunk);
            }
            stream.next_out = out.data() + produced;
            stream.avail_out = static_cast<uInt>(std::min(out.size() - produced, MaxZlibChunk));
            const uInt before = stream.avail_out;
            status = deflate(&stream, last ? Z_FINISH : Z_NO_FLUSH);
            // A full buffer may mean that zlib holds more output, so the loop goes on. After the
            // last piece it also goes on until the end of the stream is written.
            produced += before - stream.avail_out;
        } while (stream.avail_out == 0 || (last && status != Z_STREAM_END));
        consumed += inChunk;
    } while (consumed < data.size());
    deflateEnd(&stream);
    out.resize(produced);
    return out;
}

std::vector<std::uint8_t> Gzip::Compress(std::string_view text) {
    return Compress(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

namespace {

// The output size the gzip trailer announces (modulo 4 GiB), as a first guess of the room the
// output needs. The trailer comes from outside: the guess never passes the cap nor what
// deflate can expand the input to.
std::size_t FirstRoom(std::span<const std::uint8_t> data, std::size_t maxOutput) {
    constexpr std::size_t MaxDeflateRatio = 1032;
    std::size_t announced = Chunk;
    // 18 bytes are the smallest frame: a 10-byte header and an 8-byte trailer, whose last four
    // bytes hold the size, lowest byte first. The bytes 00 10 00 00 mean 4096, so the guess is
    // 4097.
    if (data.size() >= 18) {
        const std::uint8_t* tail = data.data() + data.size() - 4;
        announced = std::size_t{tail[0]} | std::size_t{tail[1]} << 8 | std::size_t{tail[2]} << 16 |
                    std::size_t{tail[3]} << 24;
    }
    // Twenty bytes that announce 1 GiB get room for at most 20 * 1032 + 1 = 20641 bytes. The
    // division guards the product against overflow.
    const std::size_t limit =
        std::min(maxOutput, data.size() <= std::numeric_limits<std::size_t>::max() / MaxDeflateRatio
                                ? data.size() * MaxDeflateRatio
                                : maxOutput);
    // One byte beyond, so that the end of the stream is seen without another round.
    return std::min(announced, limit) + 1;
}

// Inflates one gzip member into out (a byte vector or a string); an error text on failure.
template <typename Out>
std::string Inflate(std::span<const std::uint8_t> data, std::size_t maxOutput, Out& out) {
    if (data.empty()) {
        return "gzip: no data";
    }
    z_stream stream{};
    if (inflateInit2(&stream, GzipWindowBits) != Z_OK) {
        return "gzip: cannot initialise the decompressor";
    }
    out.clear();
    std::size_t consumed = 0;
    std::size_t nextRoom = FirstRoom(data, maxOutput);
    int status = Z_OK;
    std::string error;
    while (status != Z_STREAM_END) {
        if (stream.avail_in == 0) {
            // consumed counts bytes handed to zlib, not bytes it has used; avail_in holds the
            // rest.
            if (consumed == data.size()) {
                error = "gzip: the data ends before the end of the stream (truncated)";
                break;
            }
            const std::size_t inChunk = std::min(data.size() - consumed, MaxZlibChunk);
            stream.next_in = const_cast<Bytef*>(data.data() + consumed);
            stream.avail_in = static_cast<uInt>(inChunk);
            consumed += inChunk;
        }
        // Room for one byte beyond the cap, so that exceeding it is noticed.
        if (out.size() > maxOutput) {
            error =
                fmt::format("gzip: the content is larger than the limit of {} bytes", maxOutput);
            break;
        }
        const std::size_t room =
            std::min({nextRoom, maxOutput + 1 - out.size(), std::size_t{MaxZlibChunk}});
        // Room for the round after this one: the size before this round, but at least Chunk. Large
        // outputs thus grow geometrically when the first guess was too small.
        nextRoom = std::max(out.size(), Chunk);
        const std::size_t produced = out.size();
        out.resize(produced + room);
        stream.next_out = reinterpret_cast<Bytef*>(out.data() + produced);
        stream.avail_out = static_cast<uInt>(room);
        status = inflate(&stream, Z_NO_FLUSH);
        // Cuts off the room that inflate() did not fill, so out.size() is always the true length
        // of the content.
        out.resize(produced + (room - stream.avail_out));
        if (status == Z_NEED_DICT || status == Z_DATA_ERROR || status == Z_MEM_ERROR ||
            status == Z_STREAM_ERROR) {
            error = fmt::format("gzip: corrupt data ({})", stream.msg ? stream.msg : "unreadable");
            break;
        }
        // Z_BUF_ERROR is harmless when input or output space ran out, as the next round supplies
        // it. With both left over, the loop would never end.
        if (status == Z_BUF_ERROR && stream.avail_in != 0 && stream.avail_out != 0) {
            error = "gzip: corrupt data (no progress)";
            break;
        }
    }
    // The stream can end in the same round that passes the cap, and then the check inside the loop
    // is not reached.
    if (error.empty() && out.size() > maxOutput) {
        error = fmt::format("gzip: the content is larger than the limit of {} bytes", maxOutput);
    }
    if (error.empty() && (stream.avail_in != 0 || consumed != data.size())) {
        error = "gzip: unexpected data after the end of the stream";
    }
    // Errors after the initialisation leave the loop by break instead of returning, so zlib's
    // memory is released here in each case.
    inflateEnd(&stream);
    return error;
}

// On failure the partly filled output is dropped, and the caller gets only the error text.
template <typename Out>
Result<Out> Decompressed(std::span<const std::uint8_t> data, std::size_t maxOutput) {
    Out out;
    if (std::string error = Inflate(data, maxOutput, out); !error.empty()) {
        return Result<Out>::Failure(std::move(error));
    }
    return Result<Out>::Success(std::move(out));
}

}  // namespace

Result<std::vector<std::uint8_t>> Gzip::Decompress(std::span<const std::uint8_t> data,
                                                   std::size_t maxOutput) {
    return Decompressed<std::vector<std::uint8_t>>(data, maxOutput);
}

Result<std::string> Gzip::DecompressText(std::span<const std::uint8_t> data,
                                         std::size_t maxOutput) {
    // Inflated straight into the text: no copy of the bytes.
    return Decompressed<std::string>(data, maxOutput);
}

}  // namespace Engine
