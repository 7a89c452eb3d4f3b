#pragma once

#include <vector>

#include "engine/Desktop/GlProgram.h"
#include "engine/Desktop/GlyphAtlas.h"
#include "engine/Math/Color.h"
#include "engine/Math/Rect.h"
#include "engine/Math/Vector2.h"

namespace Engine {

class Canvas;
class GameObject;
class Graphic;
class GpuTextures;
class Font;
class Image;
class ImmediateGui;
class RawImage;
class Text;

// Draws every interface tree over the screen: canvases in sorting order, graphics in tree
// order (the order the pointer's hit test uses), clipped by the masks above them and faded by
// their canvas groups. Text is placed from the same font metrics and line layout as headless.
class UiPainter {
public:
    UiPainter();
    ~UiPainter();
    UiPainter(const UiPainter&) = delete;
    UiPainter& operator=(const UiPainter&) = delete;

    // Writes the screen size into the root canvases and draws them; returns the number of
    // graphics drawn.
    int Draw(GpuTextures& textures, const Vector2& screenSize);

private:
    struct Vertex {
        float x, y, u, v, r, g, b, a;
    };
    struct Clip {
        bool active = false;
        Rect rect;  // pixels
    };

    void Visit(const GameObject& object, const Canvas& sortRoot, Clip clip, GpuTextures& textures);
    void DrawGraphic(const Graphic& graphic, const Clip& clip, GpuTextures& textures);
    void DrawImage(const Image& image, const Color& tint, float alpha, const Clip& clip);
    void DrawText(const Text& text, float alpha, const Clip& clip);
    // Code-placed controls, over every tree.
    void DrawImmediate(const ImmediateGui& gui);
    // One glyph with its pen (baseline origin) in pixels.
    void Glyph(const Font& font, char32_t ch, int pixelSize, const Vector2& pen, const Color& color,
               const Clip& clip);
    // A quad in pixels, axis-aligned, with its texture rectangle; clipped on the CPU.
    void Quad(Rect pixels, Rect uv, const Color& color, const Clip& clip);
    // A triangle in pixels, untextured (it samples the texture's first texel) or with a
    // texture point for each corner; clipped on the CPU.
    void Triangle(const Vector2 (&p)[3], const Color (&c)[3], const Clip& clip);
    void Triangle(const Vector2 (&p)[3], const Color (&c)[3], const Vector2 (&uv)[3],
                  const Clip& clip);
    void UseTexture(unsigned texture);
    void Flush();
    Vector2 ToPixels(const Graphic& graphic, const Vector2& local) const;

    GlProgram program;
    GlyphAtlas atlas;
    unsigned vao = 0, vbo = 0;
    unsigned currentTexture = 0;
    unsigned whiteTexture = 0;
    static constexpr float ImmediateFontSize = 16.0f;
    std::vector<Vertex> batch;
    float scale = 1.0f;
    Vector2 screen;
    int drawn = 0;
};

}  // namespace Engine
