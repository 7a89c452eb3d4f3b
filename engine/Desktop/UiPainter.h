#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/Core/Handle.h"
#include "engine/Desktop/GlProgram.h"
#include "engine/Desktop/GlyphAtlas.h"
#include "engine/Math/Color.h"
#include "engine/Math/Rect.h"
#include "engine/Math/Vector2.h"
#include "engine/UI/ClassCasts.h"
#include "engine/UI/RectTransform.h"

namespace Engine {

class Canvas;
class CanvasGroup;
class GameObject;
class Graphic;
class GpuTextures;
class Font;
class Image;
class ImmediateGui;
class RawImage;
class RectMask2D;
class Runtime;
class Selectable;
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

    using Mapping = RectTransform::CanvasMapping;
    // A graphic and the kind it is.
    struct Drawn {
        const Graphic* graphic;
        const Image* image;
        const RawImage* raw;
        const Text* text;
    };
    // What the painter asks of one object's components, read in one pass over them. Their
    // fields (alphas, enabled flags, colours) are read when drawn.
    struct Parts {
        Canvas* canvas = nullptr;
        RectMask2D* mask = nullptr;
        RectTransform* rect = nullptr;
        std::vector<CanvasGroup*> groups;
        std::vector<Drawn> graphics;
        std::vector<Selectable*> selectables;
    };
    // The alphas of one object's enabled canvas groups, in component order.
    struct FadeLevel {
        std::size_t begin, end;  // in fades
        bool stops;              // a group there ignores the groups above
    };

    // The canvases to draw, found again only when the object tree changes shape.
    const std::vector<Handle<Canvas>>& Canvases(Runtime& runtime);
    // The object's parts, read again only when the object tree changes shape: a race's
    // interface keeps its shape from frame to frame (its widgets change order, which is read
    // from the tree as it is).
    const Parts& PartsOf(const GameObject& object);
    // Pushes the object's canvas groups; the fade of an object is then GroupAlpha().
    void PushFades(const Parts& parts);
    void PopFades();
    // The combined alpha of the groups on the object last pushed and above it, multiplied
    // in the order CanvasGroup::EffectiveAlphaOf multiplies them.
    float GroupAlpha() const;
    void Visit(const GameObject& object, const Canvas& sortRoot, Clip clip, GpuTextures& textures);
    void DrawGraphic(const Drawn& drawn, const RectTransform& rect, const Color& tint,
                     float groupAlpha, const Clip& clip, GpuTextures& textures);
    void DrawImage(const Image& image, const Mapping& map, const Color& tint, float alpha,
                   const Clip& clip);
    void DrawText(const Text& text, const Mapping& map, float alpha, const Clip& clip);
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
    Vector2 ToPixels(const Mapping& map, const Vector2& local) const;

    GlProgram program;
    GlyphAtlas atlas;
    unsigned vao = 0, vbo = 0;
    unsigned currentTexture = 0;
    unsigned whiteTexture = 0;
    static constexpr float ImmediateFontSize = 16.0f;
    std::vector<Vertex> batch;
    ClassCasts<Canvas, RectMask2D, RectTransform, CanvasGroup, Graphic, Selectable, Image, RawImage,
               Text>
        casts;
    std::vector<Handle<Canvas>> canvases;
    std::uint64_t canvasesAt = 0;
    bool canvasesKnown = false;
    std::vector<float> fades;
    std::vector<FadeLevel> fadeLevels;
    std::unordered_map<const GameObject*, Parts> partsByObject;
    std::uint64_t partsAt = 0;
    bool partsKnown = false;
    float scale = 1.0f;
    Vector2 screen;
    int drawn = 0;
};

}  // namespace Engine
