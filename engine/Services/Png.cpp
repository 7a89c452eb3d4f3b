#include "engine/Services/Png.h"

#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

#include <fmt/format.h>
#include <algorithm>
#include <limits>
#include <memory>

namespace Engine {

namespace {

constexpr std::uint8_t Signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

void AppendBytes(void* context, void* data, int size) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(context);
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    out->insert(out->end(), bytes, bytes + size);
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
