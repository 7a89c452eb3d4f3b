/*
 * Rasterizes glyphs on first request and packs them left to right, row under row, into one square
 * texture. A glyph already in the map is returned at once; otherwise its bitmap is uploaded at the
 * pen, and the pen moves on. When no row is left the map and the pen are reset, so a reference
 * from Get is good only until a later Get has to start the atlas over.
 */
#include "engine/Desktop/GlyphAtlas.h"

#include "engine/UI/Font.h"

namespace Engine {

GlyphAtlas::GlyphAtlas() {
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    std::vector<unsigned char> empty(static_cast<std::size_t>(Size) * Size * 4, 0);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, Size, Size, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 empty.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

GlyphAtlas::~GlyphAtlas() {
    glDeleteTextures(1, &texture);
}

void GlyphAtlas::Clear() {
    glyphs.clear();
    penX = penY = 1;
    rowHeight = 0;
}

const GlyphAtlas::Glyph& GlyphAtlas::Get(const Font& font, char32_t codePoint, int pixelSize) {
    const auto key = std::make_tuple(&font, codePoint, pixelSize);
    if (auto it = glyphs.find(key); it != glyphs.end())
        return it->second;
    Font::GlyphBitmap bitmap = font.Rasterize(codePoint, static_cast<float>(pixelSize));
    Glyph glyph;
    // An empty bitmap, or one too large even for an empty atlas, is still stored, with valid
    // false, so it is not rasterized again. The size test also ends the recursion below: after
    // Clear the pen is at 1, where anything that passed here fits.
    if (bitmap.width > 0 && bitmap.width + 2 < Size && bitmap.height + 2 < Size) {
        // One texel is left between neighbours. With the pen at 1000, a glyph 30 wide gives 1031,
        // past 1024, so it starts a new row at x 1, below the tallest glyph of the current one.
        if (penX + bitmap.width + 1 >= Size) {
            penX = 1;
            penY += rowHeight + 1;
            rowHeight = 0;
        }
        if (penY + bitmap.height + 1 >= Size) {
            Clear();
            return Get(font, codePoint, pixelSize);
        }
        std::vector<unsigned char> rgba(bitmap.coverage.size() * 4);
        for (std::size_t i = 0; i < bitmap.coverage.size(); ++i) {
            rgba[i * 4] = rgba[i * 4 + 1] = rgba[i * 4 + 2] = 255;
            rgba[i * 4 + 3] = bitmap.coverage[i];
        }
        glBindTexture(GL_TEXTURE_2D, texture);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        // Bitmap rows run downwards; they are stored as they come and flipped by the v
        // coordinates.
        glTexSubImage2D(GL_TEXTURE_2D, 0, penX, penY, bitmap.width, bitmap.height, GL_RGBA,
                        GL_UNSIGNED_BYTE, rgba.data());
        glyph.valid = true;
        glyph.width = bitmap.width;
        glyph.height = bitmap.height;
        glyph.offsetX = bitmap.offsetX;
        glyph.offsetY = bitmap.offsetY;
        glyph.u0 = static_cast<float>(penX) / Size;
        glyph.u1 = static_cast<float>(penX + bitmap.width) / Size;
        glyph.v0 = static_cast<float>(penY) / Size;  // top row of the glyph
        glyph.v1 = static_cast<float>(penY + bitmap.height) / Size;
        penX += bitmap.width + 1;
        rowHeight = std::max(rowHeight, bitmap.height);
    }
    return glyphs.emplace(key, glyph).first->second;
}

}  // namespace Engine
