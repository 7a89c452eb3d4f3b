#include "engine/Services/Png.h"

#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

#include <fmt/format.h>
#include <algorithm>
#include <limits>
#include <memory>
#include <string>

namespace Engine {

namespace {

constexpr std::uint8_t Signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

void AppendBytes(void* context, void* data, int size) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(context);
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    out->insert(out->end(), bytes, bytes + size);
}

std::uint32_t ReadBigEndian32(const std::uint8_t* p) {
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) |
           std::uint32_t{p[3]};
}

// Walks the chunk list before the image library sees the data: it trusts a chunk's length
// before the data is there (a 55-byte file can make it reserve gigabytes) and reads an empty
// first IDAT out of bounds. Every chunk must lie inside the data, the compressed pixels
// together must fit what the largest allowed image could need, and the first IDAT must hold
// something. An empty text means the chunks are sound.
std::string CheckChunks(std::span<const std::uint8_t> bytes, int maxDimension) {
    // The largest image: 16-bit RGBA rows with their filter bytes, plus what deflate adds to
    // incompressible data (5 bytes a 64 KiB block) and the zlib header and checksum.
    const auto side = static_cast<std::uint64_t>(maxDimension);
    const std::uint64_t raw = side * (1 + side * 8);
    const std::uint64_t maxCompressed = raw + (raw / 65535 + 1) * 5 + 6;
    std::uint64_t compressed = 0;
    bool seenData = false;
    std::size_t offset = sizeof Signature;
    while (true) {
        if (bytes.size() - offset < 8) {
            return "png: the data ends inside a chunk header";
        }
        const std::uint32_t length = ReadBigEndian32(bytes.data() + offset);
        const std::uint8_t* type = bytes.data() + offset + 4;
        // The data and its 4-byte checksum must both be there.
        if (bytes.size() - offset - 8 < 4 || length > bytes.size() - offset - 12) {
            return fmt::format("png: a chunk of {} bytes at byte {} runs past the end of the data",
                               length, offset);
        }
        if (std::equal(type, type + 4, "IDAT")) {
            if (!seenData && length == 0) {
                return "png: the first image data chunk is empty";
            }
            seenData = true;
            compressed += length;
            if (compressed > maxCompressed) {
                return "png: more compressed image data than the largest allowed image needs";
            }
        } else if (std::equal(type, type + 4, "IEND")) {
            return {};
        }
        offset += 12 + static_cast<std::size_t>(length);
    }
}

}  // namespace

Result<Png::Image> Png::Decode(std::span<const std::uint8_t> bytes, int maxDimension) {
    using R = Result<Image>;
    if (bytes.size() < sizeof Signature ||
        !std::equal(std::begin(Signature), std::end(Signature), bytes.begin())) {
        return R::Failure("png: not PNG data");
    }
    if (bytes.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
        return R::Failure("png: the data is too large");
    }
    if (const std::string broken = CheckChunks(bytes, maxDimension); !broken.empty()) {
        return R::Failure(broken);
    }
    const int size = static_cast<int>(bytes.size());
    int width = 0, height = 0, channels = 0;
    if (stbi_info_from_memory(bytes.data(), size, &width, &height, &channels) == 0) {
        return R::Failure(fmt::format("png: unreadable header ({})", stbi_failure_reason()));
    }
    if (width <= 0 || height <= 0 || width > maxDimension || height > maxDimension) {
        return R::Failure(fmt::format("png: the image is {}x{}, larger than the limit of {}x{}",
                                      width, height, maxDimension, maxDimension));
    }
    std::unique_ptr<stbi_uc, decltype(&stbi_image_free)> pixels(
        stbi_load_from_memory(bytes.data(), size, &width, &height, &channels, 4), &stbi_image_free);
    if (!pixels) {
        return R::Failure(fmt::format("png: corrupt image ({})", stbi_failure_reason()));
    }
    Image image;
    image.width = width;
    image.height = height;
    const std::size_t length =
        static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
    image.rgba.assign(pixels.get(), pixels.get() + length);
    return R::Success(std::move(image));
}

Result<std::vector<std::uint8_t>> Png::Encode(const Image& image) {
    using R = Result<std::vector<std::uint8_t>>;
    if (image.width <= 0 || image.height <= 0 ||
        image.width > std::numeric_limits<int>::max() / 4) {
        return R::Failure(fmt::format("png: invalid size {}x{}", image.width, image.height));
    }
    const std::size_t expected =
        static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 4;
    if (image.rgba.size() != expected) {
        return R::Failure(fmt::format("png: {} bytes of pixels for a {}x{} image (expected {})",
                                      image.rgba.size(), image.width, image.height, expected));
    }
    std::vector<std::uint8_t> out;
    if (stbi_write_png_to_func(&AppendBytes, &out, image.width, image.height, 4, image.rgba.data(),
                               image.width * 4) == 0) {
        return R::Failure("png: the image could not be encoded");
    }
    return R::Success(std::move(out));
}

}  // namespace Engine
