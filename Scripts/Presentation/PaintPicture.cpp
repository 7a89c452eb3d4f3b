/*
 * Turns a paint surface's pixels into Base64 PNG text and back. Both directions flip the rows,
 * because the surface counts them from the bottom and PNG from the top. Encoding refuses a pixel
 * list of the wrong size; decoding checks the text's length, then unpacks Base64, then PNG, and
 * scales last, only when the sizes differ. Failures come back as results with a message.
 */
#include "Scripts/Presentation/PaintPicture.h"

#include "Scripts/Content/TailorKit.h"
#include "engine/Core/Log.h"
#include "engine/Services/Base64.h"
#include "engine/Services/Png.h"

namespace Kelm::Draw {

Engine::Result<std::string> PaintPicture::Encode(const std::vector<Engine::Color32>& pixels,
                                                 int width, int height) {
    using Out = Engine::Result<std::string>;
    // The signs are checked first because a negative size cast to size_t would become huge;
    // multiplying as size_t keeps a large width times height from overflowing int.
    if (width <= 0 || height <= 0 ||
        pixels.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height))
        return Out::Failure("the pixels do not match the picture's size");
    Engine::Png::Image image;
    image.width = width;
    image.height = height;
    image.rgba.resize(pixels.size() * 4);
    const auto w = static_cast<std::size_t>(width);
    const auto h = static_cast<std::size_t>(height);
    // PNG rows run from the top.
    for (std::size_t row = 0; row < h; ++row) {
        // With w 8 and h 4, surface row 0 goes to PNG row 3, which starts at byte 3 * 8 * 4 = 96.
        const std::size_t target = (h - 1 - row) * w * 4;
        for (std::size_t column = 0; column < w; ++column) {
            const Engine::Color32 pixel = pixels[row * w + column];
            std::uint8_t* out = &image.rgba[target + column * 4];
            out[0] = pixel.r;
            out[1] = pixel.g;
            out[2] = pixel.b;
            out[3] = pixel.a;
        }
    }
    auto bytes = Engine::Png::Encode(image);
    if (!bytes)
        return Out::Failure(bytes.Error());
    return Out::Success(Engine::Base64::Encode(bytes.Value()));
}

Engine::Result<std::vector<Engine::Color32>> PaintPicture::Decode(std::string_view text, int width,
                                                                  int height) {
    using Out = Engine::Result<std::vector<Engine::Color32>>;
    if (width <= 0 || height <= 0)
        return Out::Failure("the surface has no size");
    // The length is checked before any decoding, so an overlong text costs no work or memory
    // beyond this comparison.
    if (text.size() > Kelm::TailorKit::MaxTextLength)
        return Out::Failure("the picture is longer than a stored garment may be");
    const auto bytes = Engine::Base64::Decode(text);
    if (!bytes)
        return Out::Failure("the picture is not Base64 text");
    const auto image = Engine::Png::Decode(*bytes, Kelm::TailorKit::MaxTextureSize);
    if (!image) {
        Engine::Log::Error("Failed to load texture from bytes. {}", image.Error());
        return Out::Failure("Failed to load texture from bytes. " + image.Error());
    }
    const Engine::Png::Image& picture = image.Value();
    const auto w = static_cast<std::size_t>(picture.width);
    const auto h = static_cast<std::size_t>(picture.height);
    std::vector<Engine::Color32> pixels(w * h);
    for (std::size_t row = 0; row < h; ++row) {
        // The same flip as in Encode, but by the stored picture's own size; fitting to the surface
        // comes afterwards.
        const std::size_t source = (h - 1 - row) * w * 4;
        for (std::size_t column = 0; column < w; ++column) {
            const std::uint8_t* in = &picture.rgba[source + column * 4];
            pixels[row * w + column] = Engine::Color32(in[0], in[1], in[2], in[3]);
        }
    }
    if (picture.width == width && picture.height == height)
        return Out::Success(std::move(pixels));
    return Out::Success(Scale(pixels, picture.width, picture.height, width, height));
}

// Needs pixels to hold fromWidth * fromHeight entries. A target size of 0 gives an empty list, and
// the divisions below are then never reached.
std::vector<Engine::Color32> PaintPicture::Scale(const std::vector<Engine::Color32>& pixels,
                                                 int fromWidth, int fromHeight, int toWidth,
                                                 int toHeight) {
    std::vector<Engine::Color32> scaled(static_cast<std::size_t>(toWidth) *
                                        static_cast<std::size_t>(toHeight));
    for (int row = 0; row < toHeight; ++row) {
        // Integer division rounds down, so the source row stays below fromHeight: 2 rows scaled to
        // 4 read 0, 0, 1, 1, and 4 scaled to 2 read 0 and 2. The product is taken as long long so
        // that it cannot overflow int.
        const long long sourceRow = static_cast<long long>(row) * fromHeight / toHeight;
        for (int column = 0; column < toWidth; ++column) {
            const long long sourceColumn = static_cast<long long>(column) * fromWidth / toWidth;
            scaled[static_cast<std::size_t>(row) * static_cast<std::size_t>(toWidth) +
                   static_cast<std::size_t>(column)] =
                pixels[static_cast<std::size_t>(sourceRow * fromWidth + sourceColumn)];
        }
    }
    return scaled;
}

}  // namespace Kelm::Draw
