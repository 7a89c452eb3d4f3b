#pragma once

#include <memory>
#include <string>

#include "engine/Render/Texture2D.h"
#include "engine/UI/Graphic.h"
#include "engine/UI/LayoutInterfaces.h"

namespace Engine {

// A sprite drawn over the object's rectangle, tinted by color; or, as Filled, only part of
// it, as a progress bar or a dial.
class Image : public Graphic, public ILayoutElement {
    TAVRIN_COMPONENT(Image, Graphic)
public:
    enum class ImageType { Simple = 0, Filled = 1 };
    enum class FillMethod { Horizontal = 0, Vertical = 1, Radial360 = 2 };
    // fillOrigin values per method.
    enum class OriginHorizontal { Left = 0, Right = 1 };
    enum class OriginVertical { Bottom = 0, Top = 1 };
    enum class Origin360 { Bottom = 0, Right = 1, Top = 2, Left = 3 };

    static void Reflect(TypeBuilder<Image>& t);

    // The sprite's name; "" draws the plain colour. Sprites are looked up by name by whoever
    // draws, never used as a path.
    std::string sprite;
    // The sprite's size in pixels when known (0, 0 otherwise): its preferred layout size and
    // the aspect preserveAspect keeps.
    Vector2 spriteSize{0.0f, 0.0f};
    // The sprite's pixels, handed over by whoever looked the sprite up (not saved with the
    // layout); without them the sprite shows as its plain colour.
    std::shared_ptr<Texture2D> spriteTexture;
    ImageType type = ImageType::Simple;
    FillMethod fillMethod = FillMethod::Horizontal;
    float fillAmount = 1.0f;
    int fillOrigin = 0;
    bool fillClockwise = true;
    bool preserveAspect = false;

    // fillAmount clamped to 0..1; 1 for a Simple image.
    float EffectiveFill() const;
    void SetFillAmount(float value) { fillAmount = Mathf::Clamp01(value); }
    // Where the sprite is drawn, in local space: the whole rectangle, or with preserveAspect
    // and a known sprite size the largest centred rectangle of the sprite's aspect.
    Rect DrawRect() const;
    // The part of DrawRect() that a Horizontal or Vertical fill covers (all of it for Simple
    // and Radial360).
    Rect FilledRect() const;
    // The angle a Radial360 fill covers, 0..360 degrees from its origin.
    float FilledAngle() const;

    float PreferredWidth() const override { return spriteSize.x; }
    float PreferredHeight() const override { return spriteSize.y; }
};

}  // namespace Engine
