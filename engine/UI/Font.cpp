/*
 * Loads TrueType files into memory and answers metric, kerning and glyph bitmap queries through
 * stb_truetype. Get is the cached way in: it looks a name up in an index of the font folder and
 * calls Load on first use, while Default asks Get for one fixed name. Load fills the Impl, which
 * the const methods afterwards only read. Metrics come from stb in font units and are scaled by
 * size / unitsPerEm.
 */
#include "engine/UI/Font.h"

// The Debian stb library already holds the implementation: it must not be compiled again here.
#include <stb/stb_truetype.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>
#include <stdexcept>

#include "engine/Core/Log.h"

namespace Engine {

struct Font::Impl {
    // stbtt_fontinfo keeps a pointer into these bytes, not a copy, so the vector must not be
    // resized or freed while info is in use.
    std::vector<unsigned char> data;
    stbtt_fontinfo info{};
    int ascent = 0;
    int descent = 0;
    int lineGap = 0;
    // Kept when stb reports no positive em scale, so the divisions by it have a non-zero value to
    // work with.
    float unitsPerEm = 2048.0f;
};

Font::Font() : impl(std::make_unique<Impl>()) {}
Font::~Font() = default;

std::shared_ptr<const Font> Font::Load(const std::filesystem::path& file) {
    // Opened at the end so that tellg gives the size of the file.
    std::ifstream in(file, std::ios::binary | std::ios::ate);
    if (!in)
        throw std::runtime_error("cannot open the font file " + file.string());
    std::streamoff size = in.tellg();
    // tellg returns -1 on failure, so the lower bound catches that as well as an empty file.
    if (size <= 0 || size > MaximumFileSize)
        throw std::runtime_error("font file of an unusable size: " + file.string());
    std::shared_ptr<Font> font(new Font());
    font->impl->data.resize(static_cast<std::size_t>(size));
    in.seekg(0);
    if (!in.read(reinterpret_cast<char*>(font->impl->data.data()), size))
        throw std::runtime_error("cannot read the font file " + file.string());
    auto& impl = *font->impl;
    // Index 0 is the first font of a collection, or the only one of a plain file; a negative
    // offset means stb does not recognise the data.
    int offset = impl.data.empty() ? -1 : stbtt_GetFontOffsetForIndex(impl.data.data(), 0);
    if (offset < 0 || stbtt_InitFont(&impl.info, impl.data.data(), offset) == 0)
        throw std::runtime_error("not a usable TrueType font: " + file.string());
    stbtt_GetFontVMetrics(&impl.info, &impl.ascent, &impl.descent, &impl.lineGap);
    // The scale for a 1-unit em gives the font's units per em.
    float perUnit = stbtt_ScaleForMappingEmToPixels(&impl.info, 1.0f);
    // A font of 1000 units per em gives a scale of 0.001, which turns back into 1000.
    if (perUnit > 0.0f)
        impl.unitsPerEm = 1.0f / perUnit;
    font->name = file.stem().string();
    return font;
}

std::filesystem::path Font::FontFolder() {
    if (const char* env = std::getenv("TAVRIN_FONT_DIR"); env != nullptr && *env != '\0')
        return env;
    return TAVRIN_DEFAULT_FONT_DIR;
}

std::shared_ptr<const Font> Font::Get(std::string_view name) {
    static std::mutex mutex;
    static std::map<std::string, std::shared_ptr<const Font>, std::less<>> loaded;
    static std::map<std::string, std::filesystem::path, std::less<>> index;
    static bool indexed = false;
    // Held during Load too, so two threads asking for the same font do not both read the file, but
    // a slow load holds up other callers.
    std::lock_guard lock(mutex);
    // A stored nullptr is a hit as well: a font that failed to load is not tried again.
    if (auto it = loaded.find(name); it != loaded.end())
        return it->second;
    if (!indexed) {
        // Set before the scan, so the folder is listed once per process: a file added later, or a
        // folder that could not be opened then, is not looked at again.
        indexed = true;
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator(FontFolder(), ec)) {
            // The comparison is exact, so a file ending in ".TTF" is not indexed.
            if (entry.is_regular_file() && entry.path().extension() == ".ttf")
                index.emplace(entry.path().stem().string(), entry.path());
        }
    }
    auto it = index.find(name);
    if (it == index.end())
        return nullptr;
    try {
        auto font = Load(it->second);
        loaded.emplace(std::string(name), font);
        return font;
    } catch (const std::exception& e) {
        Log::Error("Font {}: {}", name, e.what());
        loaded.emplace(std::string(name), nullptr);
        return nullptr;
    }
}

std::shared_ptr<const Font> Font::Default() {
    auto font = Get(DefaultName);
    if (!font) {
        static std::once_flag reported;
        std::call_once(reported, [] {
            Log::Error("The interface font {} is missing from {}", DefaultName,
                       FontFolder().string());
        });
    }
    return font;
}

float Font::Advance(char32_t codePoint, float size) const {
    int advance = 0, bearing = 0;
    stbtt_GetCodepointHMetrics(&impl->info, static_cast<int>(codePoint), &advance, &bearing);
    // With 2048 units per em, an advance of 1024 at size 16 gives 8 canvas units.
    return static_cast<float>(advance) * size / impl->unitsPerEm;
}

float Font::Kerning(char32_t left, char32_t right, float size) const {
    int kern =
        stbtt_GetCodepointKernAdvance(&impl->info, static_cast<int>(left), static_cast<int>(right));
    return static_cast<float>(kern) * size / impl->unitsPerEm;
}

float Font::Ascent(float size) const {
    return static_cast<float>(impl->ascent) * size / impl->unitsPerEm;
}

float Font::Descent(float size) const {
    return static_cast<float>(impl->descent) * size / impl->unitsPerEm;
}

float Font::LineGap(float size) const {
    return static_cast<float>(impl->lineGap) * size / impl->unitsPerEm;
}

Font::GlyphBitmap Font::Rasterize(char32_t codePoint, float pixelSize) const {
    GlyphBitmap glyph;
    const float scale = pixelSize / impl->unitsPerEm;
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    // The box is relative to the pen on the baseline with y downwards, so y0 is negative for a
    // glyph that rises above it. A space has an empty box and comes back with zero size and no
    // coverage.
    stbtt_GetCodepointBitmapBox(&impl->info, static_cast<int>(codePoint), scale, scale, &x0, &y0,
                                &x1, &y1);
    // A glyph bigger than any sensible text is not drawn.
    if (x1 <= x0 || y1 <= y0 || x1 - x0 > 1024 || y1 - y0 > 1024)
        return glyph;
    glyph.width = x1 - x0;
    glyph.height = y1 - y0;
    glyph.offsetX = x0;
    glyph.offsetY = y0;
    // The stride passed to stb below equals the width, so rows are packed without gaps.
    glyph.coverage.assign(static_cast<std::size_t>(glyph.width) * glyph.height, 0);
    stbtt_MakeCodepointBitmap(&impl->info, glyph.coverage.data(), glyph.width, glyph.height,
                              glyph.width, scale, scale, static_cast<int>(codePoint));
    return glyph;
}

bool Font::HasGlyph(char32_t codePoint) const {
    // Index 0 is the font's missing-glyph entry, so it counts as absent.
    return stbtt_FindGlyphIndex(&impl->info, static_cast<int>(codePoint)) != 0;
}

float Font::MeasureWidth(std::u32string_view text, float size) const {
    // Summed in font units and scaled once, so a run measures the same however it is split.
    long total = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        int advance = 0, bearing = 0;
        stbtt_GetCodepointHMetrics(&impl->info, static_cast<int>(text[i]), &advance, &bearing);
        total += advance;
        // The last character has no right neighbour to kern with. Advances of 1000 and 1098 with a
        // kern of -50 total 2048 units, which is 16 at size 16 with 2048 units per em.
        if (i + 1 < text.size()) {
            total += stbtt_GetCodepointKernAdvance(&impl->info, static_cast<int>(text[i]),
                                                   static_cast<int>(text[i + 1]));
        }
    }
    return static_cast<float>(total) * size / impl->unitsPerEm;
}

}  // namespace Engine
