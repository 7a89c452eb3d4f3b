#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

// A TrueType font for measuring text (stb_truetype). Sizes are the em size in canvas units.
// Fonts are read-only once loaded, so any thread may measure with one.
class Font {
public:
    static constexpr const char* DefaultName = "DejaVuSans";
    static constexpr long long MaximumFileSize = 64LL * 1024 * 1024;

    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    // Reads a font file; throws std::runtime_error when it cannot be read or parsed.
    static std::shared_ptr<const Font> Load(const std::filesystem::path& file);
    // A font of the font folder by name (the file name without ".ttf"), loaded once and kept;
    // nullptr when there is none. The name is only a key of the folder's index.
    static std::shared_ptr<const Font> Get(std::string_view name);
    // DejaVu Sans; nullptr (and an error logged once) when it is missing.
    static std::shared_ptr<const Font> Default();
    // The folder fonts are indexed from: TAVRIN_FONT_DIR when set, else the build's default.
    static std::filesystem::path FontFolder();

    const std::string& Name() const { return name; }
    float Advance(char32_t codePoint, float size) const;
    float Kerning(char32_t left, char32_t right, float size) const;
    float Ascent(float size) const;
    // Below the baseline: negative.
    float Descent(float size) const;
    float LineGap(float size) const;
    // Baseline to baseline.
    float LineHeight(float size) const { return Ascent(size) - Descent(size) + LineGap(size); }
    bool HasGlyph(char32_t codePoint) const;
    // A glyph's coverage bitmap at a pixel size, for drawing; offsets are from the pen on
    // the baseline to the bitmap's top-left corner, y growing downwards.
    struct GlyphBitmap {
        int width = 0;
        int height = 0;
        int offsetX = 0;
        int offsetY = 0;
        std::vector<unsigned char> coverage;  // width * height bytes
    };
    GlyphBitmap Rasterize(char32_t codePoint, float pixelSize) const;

    // Advances plus kerning of the whole run.
    float MeasureWidth(std::u32string_view text, float size) const;

private:
    Font();
    struct Impl;
    std::unique_ptr<Impl> impl;
    std::string name;
};

}  // namespace Engine
