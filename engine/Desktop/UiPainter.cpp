/*
 * Turns the interface trees into coloured, textured triangles in screen pixels, with the origin at
 * the bottom left, and sends them to OpenGL in batches. Draw picks and sorts the canvases, then
 * Visit walks each tree, passing the clip down by value and keeping the group fades on a stack.
 * Every graphic ends in Quad or Triangle, which clip on the CPU and append to one shared batch.
 * UseTexture flushes that batch when the texture changes, so it has to be called before the
 * geometry that needs it. The scale, screen size and current texture are set by Draw and read by
 * the rest.
 */
#include "engine/Desktop/UiPainter.h"

#include <algorithm>
#include <cmath>

#include "engine/Core/GameObject.h"
#include "engine/Core/Runtime.h"
#include "engine/Desktop/GpuTextures.h"
#include "engine/UI/Canvas.h"
#include "engine/UI/CanvasGroup.h"
#include "engine/UI/Font.h"
#include "engine/UI/Image.h"
#include "engine/UI/ImmediateGui.h"
#include "engine/UI/RawImage.h"
#include "engine/UI/RectMask2D.h"
#include "engine/UI/RectTransform.h"
#include "engine/UI/Selectable.h"
#include "engine/UI/Text.h"
#include "engine/UI/TextAnchor.h"
#include "engine/UI/Utf8.h"

namespace Engine {

namespace {

// Maps pixels to clip space: 0 becomes -1 and uScreen becomes 1, so on a screen 1920 wide x = 960
// lands at 0. Y grows upwards, so no flip is needed here.
const char* VertexShader = R"(#version 330 core
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = vec4(aPosition / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

// The texture is always multiplied in, so plain colours are drawn by binding a white texture and
// need no second shader.
const char* FragmentShader = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() {
    fragColor = texture(uTexture, vUv) * vColor;
}
)";

// Rectangles that don't meet give a size of zero, not a negative one: spans 0..10 and 20..30 give
// x0 = 20, x1 = 10 and width 0. An empty result stays empty when it is intersected again, so
// nested masks can't reopen it.
Rect Intersect(const Rect& a, const Rect& b) {
    const float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    const float x1 = std::min(a.x + a.width, b.x + b.width);
    const float y1 = std::min(a.y + a.height, b.y + b.height);
    return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

}  // namespace

// Needs a current OpenGL context. The three attributes match Vertex, eight floats in a row:
// position at float 0, texture point at 2, colour at 4. A change to Vertex has to be made here and
// in the shader's locations too.
UiPainter::UiPainter() : program(VertexShader, FragmentShader) {
    glGenVertexArrays(1, &vao);
    glGenBuffers(1, &vbo);
    glBindVertexArray(vao);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    const GLsizei stride = sizeof(Vertex);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(2 * sizeof(float)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(4 * sizeof(float)));
    glBindVertexArray(0);
}

// The context has to be current here as well, as the buffer and the vertex array are deleted
// through it.
UiPainter::~UiPainter() {
    glDeleteBuffers(1, &vbo);
    glDeleteVertexArrays(1, &vao);
}

// Searches again only when the runtime's tree counter has moved. The separate flag covers the
// first call, when the stored 0 could already equal the counter. Handles are kept instead of
// pointers, and Draw checks each for null.
const std::vector<Handle<Canvas>>& UiPainter::Canvases(Runtime& runtime) {
    // The list holds the active objects' canvases; an object queued for destruction is left
    // out where the list is read, as that queue changes no shape.
    if (!canvasesKnown || canvasesAt != runtime.TreeChanges()) {
        canvases = runtime.FindObjectsOfType<Canvas>();
        canvasesAt = runtime.TreeChanges();
        canvasesKnown = true;
    }
    return canvases;
}

// The count returned includes graphics that turn out fully transparent or clipped away, as
// DrawGraphic counts before it tests either.
int UiPainter::Draw(GpuTextures& textures, const Vector2& screenSize) {
    screen = screenSize;
    drawn = 0;
    Runtime& runtime = Runtime::Current();
    struct Root {
        Canvas* canvas;
        int order;
        int index;
    };
    std::vector<Root> roots;
    int index = 0;
    for (const Handle<Canvas>& handle : Canvases(runtime)) {
        Canvas* canvas = handle.Get();
        if (canvas == nullptr || canvas->gameObject->DestroyQueued())
            continue;
        // Counts every live canvas, even those skipped below, so that the number follows the
        // list's order and can settle ties.
        ++index;
        // Done before the enabled test, so a root canvas that is switched off still learns the
        // current screen size.
        if (canvas->IsRootCanvas())
            canvas->pixelSize = screenSize;
        // Only root canvases and nested ones that override sorting start a pass of their own.
        // Other nested canvases are drawn by Visit as part of the tree around them.
        if (!canvas->IsActiveAndEnabled() || (!canvas->IsRootCanvas() && !canvas->overrideSorting))
            continue;
        // A nested sorting canvas is drawn apart from its parents' trees, so a disabled canvas
        // above it has to be looked for here.
        bool hidden = false;
        for (Transform* t = canvas->transform->Parent(); t != nullptr; t = t->Parent()) {
            if (Canvas* above = t->gameObject->GetComponent<Canvas>().Get())
                hidden = hidden || !above->Enabled();
        }
        if (!hidden)
            roots.push_back({canvas, canvas->SortingOrder(), index});
    }
    // Lower orders are painted first and end up underneath. With orders 5, 0, 5 the second canvas
    // comes first, then the two others in list order.
    std::stable_sort(roots.begin(), roots.end(), [](const Root& a, const Root& b) {
        return a.order != b.order ? a.order < b.order : a.index < b.index;
    });

    // Depth comes from paint order alone. Culling is off because winding varies: a radial fill,
    // for one, winds its triangles either way depending on its direction.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    // Colour uses ordinary alpha blending, while alpha has a source factor of one so that coverage
    // adds up properly: 0.5 over an empty 0 stores 0.5, where GL_SRC_ALPHA would store 0.25.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glViewport(0, 0, static_cast<GLsizei>(screen.x), static_cast<GLsizei>(screen.y));
    program.Use();
    glUniform2f(program.Uniform("uScreen"), screen.x, screen.y);
    glUniform1i(program.Uniform("uTexture"), 0);
    glActiveTexture(GL_TEXTURE0);
    // The batch is empty at this point, so the texture can be set directly without a flush.
    currentTexture = textures.White();
    for (const Root& root : roots) {
        // A nested sorting canvas takes the scale of its outermost canvas. ToPixels and the mask
        // rectangles use this value for the whole pass.
        scale = root.canvas->RootCanvas().ScaleFactor();
        // The groups above the sorting root fade it too.
        std::vector<const GameObject*> above;
        for (Transform* t = root.canvas->transform->Parent(); t != nullptr; t = t->Parent())
            above.push_back(t->gameObject);
        // The list runs from the nearest parent outwards, so it is pushed in reverse: the
        // outermost object goes to the bottom of the stack, as GroupAlpha expects.
        for (auto it = above.rbegin(); it != above.rend(); ++it)
            PushFades(PartsOf(**it));
        // The pass starts with no clip, so masks above a nested sorting canvas don't cut it,
        // although the groups above do fade it.
        Visit(*root.canvas->gameObject, *root.canvas, Clip{}, textures);
        // One pop for each object pushed above. Visit balances its own pushes.
        for (std::size_t i = 0; i < above.size(); ++i)
            PopFades();
    }
    // Kept in a field because DrawImmediate isn't given the textures. It runs last so that its
    // controls cover every tree.
    whiteTexture = textures.White();
    DrawImmediate(runtime.Gui());
    // Draws what is left in the batch, since otherwise only a change of texture sends it.
    Flush();
    return drawn;
}

// The returned reference survives later insertions, as an unordered_map doesn't move its elements,
// so Visit can hold it while its children add theirs. Clearing the map would break that, so the
// tree must keep its shape during a walk. Clearing on a change also drops pointers to components
// that may be gone.
const UiPainter::Parts& UiPainter::PartsOf(const GameObject& object) {
    const std::uint64_t shape = object.Owner().TreeChanges();
    if (!partsKnown || partsAt != shape) {
        partsByObject.clear();
        partsAt = shape;
        partsKnown = true;
    }
    // Inserts empty parts if the object is new and reports whether it did, so a single lookup
    // serves both cases.
    auto [at, added] = partsByObject.try_emplace(&object);
    Parts& parts = at->second;
    if (!added)
        return parts;
    for (const auto& component : object.Components()) {
        if (component->IsDestroyed())
            continue;
        // Each pointer is null unless the component is of that kind. One component can fill
        // several: an image sets both graphic and image.
        auto [canvas, mask, rect, group, graphic, selectable, image, raw, text] =
            casts.Of(*component);
        // For the canvas, mask and rectangle the first component found wins, while groups,
        // graphics and selectables are all collected.
        if (parts.canvas == nullptr)
            parts.canvas = canvas;
        if (parts.mask == nullptr)
            parts.mask = mask;
        if (parts.rect == nullptr)
            parts.rect = rect;
        if (group != nullptr)
            parts.groups.push_back(group);
        if (graphic != nullptr)
            parts.graphics.push_back({graphic, image, raw, text});
        if (selectable != nullptr)
            parts.selectables.push_back(selectable);
    }
    return parts;
}

// A level is pushed even when the object has no groups, so that each PopFades undoes exactly one
// object. With two fades stored and enabled alphas of 0.5 and 1.4, it appends 0.5 and 1 and the
// level covers 2 to 4. A disabled group neither fades nor stops.
void UiPainter::PushFades(const Parts& parts) {
    FadeLevel level{fades.size(), fades.size(), false};
    for (const CanvasGroup* group : parts.groups) {
        if (!group->Enabled())
            continue;
        fades.push_back(Mathf::Clamp01(group->alpha));
        level.stops = level.stops || group->ignoreParentGroups;
    }
    level.end = fades.size();
    fadeLevels.push_back(level);
}

// Cuts the fades back to where the top level began. Calling it without a matching push would read
// an empty stack.
void UiPainter::PopFades() {
    fades.resize(fadeLevels.back().begin);
    fadeLevels.pop_back();
}

float UiPainter::GroupAlpha() const {
    float result = 1.0f;
    for (auto level = fadeLevels.rbegin(); level != fadeLevels.rend(); ++level) {
        for (std::size_t i = level->begin; i < level->end; ++i)
            result *= fades[i];
        // Tested after the multiplication, because a level that ignores its parents still applies
        // its own alphas.
        if (level->stops)
            break;
    }
    return result;
}

namespace {

// The state tint (hovered, pressed, disabled, a lit tab) of the widget this graphic shows, or
// white when it shows none.
Color StateTintOf(const Graphic& graphic, const std::vector<Selectable*>& widgets) {
    // The first widget in the list that targets the graphic decides.
    for (const Selectable* widget : widgets) {
        if (widget->targetGraphic.Get() == &graphic)
            return widget->TintColor();
    }
    return Color::white;
}

// A colour multiplied by a tint can leave the 0 to 1 range, so the product is brought back before
// it is used for drawing.
Color Clamped(Color c) {
    return {std::clamp(c.r, 0.0f, 1.0f), std::clamp(c.g, 0.0f, 1.0f), std::clamp(c.b, 0.0f, 1.0f),
            std::clamp(c.a, 0.0f, 1.0f)};
}

}  // namespace

// Draws an object before its children, and siblings in order, so later ones cover earlier ones. As
// the clip is a copy, a mask's narrowing ends with its subtree.
void UiPainter::Visit(const GameObject& object, const Canvas& sortRoot, Clip clip,
                      GpuTextures& textures) {
    if (!object.ActiveInHierarchy())
        return;
    const Parts& parts = PartsOf(object);
    // A disabled nested canvas hides everything below it. One that overrides sorting has its own
    // pass in Draw and would be painted twice if it were entered here.
    if (Canvas* own = parts.canvas; own != nullptr && own != &sortRoot) {
        if (!own->Enabled() || own->overrideSorting)
            return;
    }
    // The mask cuts the object's own graphics as well as its children. Its rectangle is in canvas
    // units: at scale 2, a mask at 10, 10 sized 100 by 50 becomes 20, 20 sized 200 by 100.
    if (RectMask2D* mask = parts.mask; mask != nullptr && mask->IsActiveAndEnabled()) {
        const Rect r = mask->ClipRect();
        const Rect pixels{r.x * scale, r.y * scale, r.width * scale, r.height * scale};
        clip.rect = clip.active ? Intersect(clip.rect, pixels) : pixels;
        clip.active = true;
    }
    // Has to stay below the early returns, which would otherwise leave a level on the stack.
    PushFades(parts);
    const float groupAlpha = GroupAlpha();
    if (groupAlpha > 0.0f && parts.rect != nullptr) {
        for (const Drawn& graphic : parts.graphics) {
            if (graphic.graphic->IsActiveAndEnabled())
                DrawGraphic(graphic, *parts.rect, StateTintOf(*graphic.graphic, parts.selectables),
                            groupAlpha, clip, textures);
        }
    }
    // Children are visited even when this object has faded to nothing, as a group further down may
    // ignore the groups above it.
    for (Transform* child : object.transform.Children())
        Visit(*child->gameObject, sortRoot, clip, textures);
    PopFades();
}

Vector2 UiPainter::ToPixels(const Mapping& map, const Vector2& local) const {
    return map.ToCanvas(local) * scale;
}

// Images, raw images and text each have their own path, and any other graphic supplies its own
// triangles. The group alpha is multiplied in after clamping, so it fades the alpha that would
// really show.
void UiPainter::DrawGraphic(const Drawn& part, const RectTransform& rect, const Color& tint,
                            float groupAlpha, const Clip& clip, GpuTextures& textures) {
    const Graphic& graphic = *part.graphic;
    const float alpha = Clamped(graphic.color * tint).a * groupAlpha;
    ++drawn;
    if (const Image* image = part.image) {
        if (alpha > 0.0f) {
            // An image without a sprite is a plain rectangle of its colour.
            UseTexture(image->spriteTexture ? textures.Texture(image->spriteTexture)
                                            : textures.White());
            DrawImage(*image, rect.MappingToCanvas(), tint, alpha, clip);
        }
        return;
    }
    if (const RawImage* raw = part.raw) {
        if (alpha <= 0.0f)
            return;
        UseTexture(textures.Texture(raw->texture));
        const Mapping map = rect.MappingToCanvas();
        const Rect local = map.LocalRect();
        // Two opposite corners are enough for an axis-aligned quad. If the mapping mirrors the
        // graphic, the difference is negative and Quad turns it round.
        const Vector2 a = ToPixels(map, {local.x, local.y});
        const Vector2 b = ToPixels(map, {local.x + local.width, local.y + local.height});
        const Rect uv = raw->uvRect;
        Color c = Clamped(raw->color * tint);
        c.a = alpha;
        Quad({a, b - a}, uv, c, clip);
        return;
    }
    if (const Text* text = part.text) {
        if (alpha > 0.0f) {
            UseTexture(atlas.Texture());
            DrawText(*text, rect.MappingToCanvas(), alpha, clip);
        }
        return;
    }
    std::vector<UIVertex> triangles;
    graphic.PopulateMesh(triangles);
    if (triangles.empty())
        return;
    // These triangles carry no texture points and all sample the same texel, so the white texture
    // has to be the one in use.
    UseTexture(textures.White());
    const Mapping map = rect.MappingToCanvas();
    // Takes whole groups of three only: seven vertices give two triangles and the last vertex is
    // ignored.
    for (std::size_t i = 0; i + 2 < triangles.size(); i += 3) {
        const Vector2 p[3] = {ToPixels(map, triangles[i].position),
                              ToPixels(map, triangles[i + 1].position),
                              ToPixels(map, triangles[i + 2].position)};
        Color c[3] = {triangles[i].color, triangles[i + 1].color, triangles[i + 2].color};
        for (Color& k : c)
            k.a *= groupAlpha;
        Triangle(p, c, clip);
    }
}

void UiPainter::DrawImage(const Image& image, const Mapping& map, const Color& tint, float alpha,
                          const Clip& clip) {
    Color color = Clamped(image.color * tint);
    // Replaces the alpha instead of multiplying it, as the value passed in already contains the
    // colour, the tint and the group fade.
    color.a = alpha;
    if (image.type == Image::ImageType::Filled &&
        image.fillMethod == Image::FillMethod::Radial360) {
        // A fan from the centre, sweeping FilledAngle degrees from the fill origin.
        const Rect r = image.DrawRect();
        const Vector2 centre{r.x + r.width * 0.5f, r.y + r.height * 0.5f};
        const float sweep = image.FilledAngle();
        if (sweep <= 0.0f)
            return;
        // Degrees run counter-clockwise from the right, with y upwards. Starting at the bottom and
        // filling clockwise, a sweep of 90 runs from -90 to -180, which is the left side.
        const float startAngles[4] = {-90.0f, 0.0f, 90.0f, 180.0f};  // bottom, right, top, left
        const float start = startAngles[std::clamp(image.fillOrigin, 0, 3)];
        const float direction = image.fillClockwise ? -1.0f : 1.0f;
        // No slice is wider than 6 degrees: a sweep of 90 gives 15 slices, and one of 20 gives 4
        // slices of 5.
        const int steps = std::max(1, static_cast<int>(std::ceil(sweep / 6.0f)));
        // Out to the rectangle's edge, as a fill of the whole sprite reaches the corners; each
        // point shows the sprite's pixel there, so a ring sprite fills as a ring.
        auto rim = [&](float degrees) {
            const float rad = degrees * Mathf::Deg2Rad;
            const float c = std::cos(rad), s = std::sin(rad);
            // The ray stops at whichever side it meets first. In a rectangle of 100 by 40 it
            // reaches 50 at 0 degrees, 20 at 90 and about 28.3 at 45. A ray parallel to a side
            // gets a huge distance instead of a division by zero.
            const float reach =
                std::min(std::abs(c) > 1e-6f ? r.width * 0.5f / std::abs(c) : 1e9f,
                         std::abs(s) > 1e-6f ? r.height * 0.5f / std::abs(s) : 1e9f);
            return centre + Vector2(c, s) * reach;
        };
        auto uvOf = [&](const Vector2& local) {
            // A rectangle without area has no fractions to compute, so the sprite's middle is
            // used.
            return r.width > 0.0f && r.height > 0.0f
                       ? Vector2((local.x - r.x) / r.width, (local.y - r.y) / r.height)
                       : Vector2(0.5f, 0.5f);
        };
        for (int i = 0; i < steps; ++i) {
            // One slice's end angle comes from the same formula as the next one's start, so
            // neighbours share their edge and leave no gap.
            const float a0 = start + direction * sweep * static_cast<float>(i) / steps;
            const float a1 = start + direction * sweep * static_cast<float>(i + 1) / steps;
            const Vector2 local[3] = {centre, rim(a0), rim(a1)};
            const Vector2 p[3] = {ToPixels(map, local[0]), ToPixels(map, local[1]),
                                  ToPixels(map, local[2])};
            const Vector2 uv[3] = {uvOf(local[0]), uvOf(local[1]), uvOf(local[2])};
            const Color c[3] = {color, color, color};
            Triangle(p, c, uv, clip);
        }
        return;
    }
    const Rect r = image.FilledRect();
    const Vector2 a = ToPixels(map, {r.x, r.y});
    const Vector2 b = ToPixels(map, {r.x + r.width, r.y + r.height});
    // A partly filled sprite shows the matching part of its pixels.
    const Rect whole = image.DrawRect();
    Rect uv{0.0f, 0.0f, 1.0f, 1.0f};
    // If the filled part is the left 100 of a width of 200, u runs from 0 to 0.5, so the sprite is
    // cut off and not squeezed. An empty rectangle keeps the full range and avoids the division.
    if (whole.width > 0.0f && whole.height > 0.0f)
        uv = {(r.x - whole.x) / whole.width, (r.y - whole.y) / whole.height, r.width / whole.width,
              r.height / whole.height};
    Quad({a, b - a}, uv, color, clip);
}

// Lines and pen positions are worked out in the text's local units, and only the finished pen goes
// through ToPixels, so the layout doesn't depend on the screen scale.
void UiPainter::DrawText(const Text& text, const Mapping& map, float alpha, const Clip& clip) {
    auto font = text.ResolvedFont();
    if (!font)
        return;
    const TextLayout::Result layout = text.Arrange();
    const Rect box = map.LocalRect();
    // In y, 1 means the top and 0 the bottom. A block 40 high, centred in a box from 0 to 100,
    // starts at 100 - 60 * 0.5 = 70 and ends at 30.
    const Vector2 anchor = TextAnchorFraction(text.alignment);
    // The block of lines sits at the top, middle or bottom; each line left, centre or right.
    const float top = box.y + box.height - (box.height - layout.height) * (1.0f - anchor.y);
    // Glyphs are rasterized at the size the text shows on screen, the scale of the text and
    // of everything above it included, so they line up with the pen's advances.
    const Vector2 unitUp = ToPixels(map, {0.0f, 1.0f}) - ToPixels(map, {0.0f, 0.0f});
    // Subtracting the mapped origin removes the position, and the length of the vector is the same
    // under rotation. Font size 14 at a scale of 1.5 is rasterized at 21 pixels.
    const float shownScale = std::hypot(unitUp.x, unitUp.y);
    const int pixelSize = std::max(1, static_cast<int>(std::lround(text.fontSize * shownScale)));
    Color color = text.color;
    color.a = alpha;
    const float ascent = font->Ascent(text.fontSize);
    for (std::size_t i = 0; i < layout.lines.size(); ++i) {
        const TextLine& line = layout.lines[i];
        // The first baseline lies one ascent below the top of the block, and each further line one
        // line height lower.
        const float baseline = top - ascent - static_cast<float>(i) * layout.lineHeight;
        float penX = box.x + (box.width - line.width) * anchor.x;
        for (std::size_t k = 0; k < line.text.size(); ++k) {
            const char32_t ch = line.text[k];
            Glyph(*font, ch, pixelSize, ToPixels(map, {penX, baseline}), color, clip);
            // The pen itself is never rounded, only the copy in Glyph, so rounding errors don't
            // pile up along a line.
            penX += font->Advance(ch, text.fontSize);
            if (k + 1 < line.text.size())
                penX += font->Kerning(ch, line.text[k + 1], text.fontSize);
        }
    }
}

// Doesn't select a texture itself: callers have to put the atlas in use first. A glyph that isn't
// valid adds nothing, while the caller still moves its pen on.
void UiPainter::Glyph(const Font& font, char32_t ch, int pixelSize, const Vector2& pen,
                      const Color& color, const Clip& clip) {
    const GlyphAtlas::Glyph& glyph = atlas.Get(font, ch, pixelSize);
    if (!glyph.valid)
        return;
    // The pen is rounded to whole pixels so that the glyph's pixels fall on the screen's. A pen at
    // y = 100.4 with offsetY -12 puts the top edge at 112, above the baseline.
    const float x0 = std::round(pen.x) + static_cast<float>(glyph.offsetX);
    const float yTop = std::round(pen.y) - static_cast<float>(glyph.offsetY);
    const Rect pixels{x0, yTop - static_cast<float>(glyph.height), static_cast<float>(glyph.width),
                      static_cast<float>(glyph.height)};
    // The atlas holds rows downwards: v1 is the glyph's bottom row.
    Quad(pixels, {glyph.u0, glyph.v1, glyph.u1 - glyph.u0, glyph.v0 - glyph.v1}, color, clip);
}

void UiPainter::DrawImmediate(const ImmediateGui& gui) {
    auto font = Font::Default();
    // On a screen 1080 high, a control 10 from the top and 30 high gets its bottom edge at 1080 -
    // 10 - 30 = 1040. Neither canvas scale nor masks apply here.
    for (const ImmediateGui::Control& control : gui.Controls()) {
        // Top-left origin to the painter's bottom-left pixels.
        const Rect box{control.rect.x, screen.y - control.rect.y - control.rect.height,
                       control.rect.width, control.rect.height};
        UseTexture(whiteTexture);
        Quad(box, {0.0f, 0.0f, 1.0f, 1.0f}, Color(0.15f, 0.15f, 0.15f, 0.85f), Clip{});
        // Without a font the panel still shows, but it gets no label and isn't counted.
        if (!font)
            continue;
        const std::u32string label = Utf8::Decode(control.label);
        const float width = font->MeasureWidth(label, ImmediateFontSize);
        const float ascent = font->Ascent(ImmediateFontSize);
        const float descent = font->Descent(ImmediateFontSize);
        // Centres the span from descent to ascent, with descent negative below the baseline. In a
        // box 30 high with ascent 12 and descent -4, the baseline is 7 + 4 = 11 up and the text
        // fills 7 to 23.
        const float baseline = box.y + (box.height - (ascent - descent)) * 0.5f - descent;
        float penX = box.x + (box.width - width) * 0.5f;
        const int pixelSize = static_cast<int>(ImmediateFontSize);
        UseTexture(atlas.Texture());
        for (char32_t ch : label) {
            Glyph(*font, ch, pixelSize, {penX, baseline}, Color::white, Clip{});
            penX += font->Advance(ch, ImmediateFontSize);
        }
        ++drawn;
    }
}

void UiPainter::Quad(Rect p, Rect uv, const Color& color, const Clip& clip) {
    // A negative size is turned round together with its texture range, so the picture stays
    // mirrored. From x = 100, width -40 and u from 0 to 1, it becomes x = 60, width 40 and u from
    // 1 to 0.
    if (p.width < 0.0f) {
        p.x += p.width;
        p.width = -p.width;
        uv.x += uv.width;
        uv.width = -uv.width;
    }
    if (p.height < 0.0f) {
        p.y += p.height;
        p.height = -p.height;
        uv.y += uv.height;
        uv.height = -uv.height;
    }
    // Also keeps the divisions in u and v below away from zero.
    if (p.width <= 0.0f || p.height <= 0.0f)
        return;
    Rect shown = clip.active ? Intersect(p, clip.rect) : p;
    if (shown.width <= 0.0f || shown.height <= 0.0f)
        return;
    // Texture points are taken from the uncut rectangle, so clipping trims the picture instead of
    // shrinking it: a quad from 0 to 100 cut at 25 starts at u = 0.25.
    auto u = [&](float x) { return uv.x + (x - p.x) / p.width * uv.width; };
    auto v = [&](float y) { return uv.y + (y - p.y) / p.height * uv.height; };
    const float x0 = shown.x, x1 = shown.x + shown.width;
    const float y0 = shown.y, y1 = shown.y + shown.height;
    const Vertex corners[4] = {{x0, y0, u(x0), v(y0), color.r, color.g, color.b, color.a},
                               {x1, y0, u(x1), v(y0), color.r, color.g, color.b, color.a},
                               {x1, y1, u(x1), v(y1), color.r, color.g, color.b, color.a},
                               {x0, y1, u(x0), v(y1), color.r, color.g, color.b, color.a}};
    // Two triangles sharing the diagonal from corner 0 to corner 2, written out as six vertices
    // because there is no index buffer.
    for (int i : {0, 1, 2, 0, 2, 3})
        batch.push_back(corners[i]);
}

void UiPainter::Triangle(const Vector2 (&p)[3], const Color (&c)[3], const Clip& clip) {
    const Vector2 none[3] = {};
    Triangle(p, c, none, clip);
}

void UiPainter::Triangle(const Vector2 (&p)[3], const Color (&c)[3], const Vector2 (&uv)[3],
                         const Clip& clip) {
    // Clipped by the scissor-free rule of the masks: a triangle wholly outside is dropped,
    // one across the edge is cut against each edge of the clip rectangle.
    struct V {
        Vector2 p;
        Color c;
        Vector2 uv;
    };
    std::vector<V> poly = {{p[0], c[0], uv[0]}, {p[1], c[1], uv[1]}, {p[2], c[2], uv[2]}};
    if (clip.active) {
        const Rect& r = clip.rect;
        // Keeps the part of the polygon on one side of a line: inside corners stay, and each edge
        // that crosses gets a new corner with blended position, colour and texture point. For an
        // edge from x = 0 to 10 cut at 4, t is 0.4. An empty polygon skips the loop, so the
        // remainder by its size is never taken.
        auto cut = [&](auto inside, auto intersect) {
            std::vector<V> out;
            for (std::size_t i = 0; i < poly.size(); ++i) {
                const V& a = poly[i];
                const V& b = poly[(i + 1) % poly.size()];
                const bool ia = inside(a.p), ib = inside(b.p);
                if (ia)
                    out.push_back(a);
                if (ia != ib) {
                    // Reached only when the ends lie on different sides, so their coordinates
                    // differ and the division can't be by zero.
                    const float t = intersect(a.p, b.p);
                    out.push_back({a.p + (b.p - a.p) * t,
                                   Color(a.c.r + (b.c.r - a.c.r) * t, a.c.g + (b.c.g - a.c.g) * t,
                                         a.c.b + (b.c.b - a.c.b) * t, a.c.a + (b.c.a - a.c.a) * t),
                                   a.uv + (b.uv - a.uv) * t});
                }
            }
            poly = std::move(out);
        };
        const float left = r.x, right = r.x + r.width, bottom = r.y, topEdge = r.y + r.height;
        // Each cut works on what the last one left. A triangle can gain one corner per cut, so it
        // ends with seven at most.
        cut([&](Vector2 q) { return q.x >= left; },
            [&](Vector2 a, Vector2 b) { return (left - a.x) / (b.x - a.x); });
        cut([&](Vector2 q) { return q.x <= right; },
            [&](Vector2 a, Vector2 b) { return (right - a.x) / (b.x - a.x); });
        cut([&](Vector2 q) { return q.y >= bottom; },
            [&](Vector2 a, Vector2 b) { return (bottom - a.y) / (b.y - a.y); });
        cut([&](Vector2 q) { return q.y <= topEdge; },
            [&](Vector2 a, Vector2 b) { return (topEdge - a.y) / (b.y - a.y); });
    }
    // The polygon is convex, so a fan from its first corner covers it: five corners give three
    // triangles, and fewer than three give none. Writing i + 1 avoids the wrap-around that size()
    // - 2 would have on an empty polygon.
    for (std::size_t i = 1; i + 1 < poly.size(); ++i) {
        for (const V* v : {&poly[0], &poly[i], &poly[i + 1]})
            batch.push_back({v->p.x, v->p.y, v->uv.x, v->uv.y, v->c.r, v->c.g, v->c.b, v->c.a});
    }
}

// The waiting vertices belong to the old texture, so they have to be flushed before the new one is
// stored.
void UiPainter::UseTexture(unsigned texture) {
    if (texture == currentTexture)
        return;
    Flush();
    currentTexture = texture;
}

// Relies on the program, blending and texture unit that Draw has set. The buffer is filled afresh
// each time, which lets the driver hand out new storage while an earlier draw may still be reading
// the old.
void UiPainter::Flush() {
    if (batch.empty())
        return;
    glBindTexture(GL_TEXTURE_2D, currentTexture);
    glBindVertexArray(vao);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(batch.size() * sizeof(Vertex)),
                 batch.data(), GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(batch.size()));
    glBindVertexArray(0);
    batch.clear();
}

}  // namespace Engine
