#pragma once

#include <epoxy/gl.h>

#include <map>
#include <tuple>
#include <vector>

namespace Engine {

class Font;

// Rendered glyphs packed into one texture (white, coverage in alpha). Glyphs are kept by font,
// character and pixel size; when the texture is full it starts over empty.
class GlyphAtlas {
public:
    struct Glyph {
        bool valid = false;
        int width = 0;
        int height = 0;
        int offsetX = 0;
        int offsetY = 0;
        float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
    };

    static constexpr int Size = 1024;

    GlyphAtlas();
    ~GlyphAtlas();
    GlyphAtlas(const GlyphAtlas&) = delete;
    GlyphAtlas& operator=(const GlyphAtlas&) = delete;

    const Glyph& Get(const Font& font, char32_t codePoint, int pixelSize);
    GLuint Texture() const { return texture; }

private:
    void Clear();

    GLuint texture = 0;
    std::map<std::tuple<const Font*, char32_t, int>, Glyph> glyphs;
    int penX = 1, penY = 1, rowHeight = 0;
};

}  // namespace Engine
