/*
 * Works out which part of its object's local rectangle an image covers. DrawRect may shrink that
 * rectangle to the sprite's aspect, and FilledRect then trims it for linear fills; a radial fill
 * keeps the whole rectangle and is expressed by FilledAngle.
 */
#include "engine/UI/Image.h"

#include "engine/Core/GameObject.h"
#include "engine/Core/MathCodecs.h"
#include "engine/UI/RectTransform.h"

namespace Engine {

void Image::Reflect(TypeBuilder<Image>& t) {
    t.Field("sprite", &Image::sprite)
        .Field("spriteSize", &Image::spriteSize)
        .Field("type", &Image::type)
        .Field("fillMethod", &Image::fillMethod)
        .Field("fillAmount", &Image::fillAmount)
        .Field("fillOrigin", &Image::fillOrigin)
        .Field("fillClockwise", &Image::fillClockwise)
        .Field("preserveAspect", &Image::preserveAspect);
}
TAVRIN_REGISTER_COMPONENT(Image);

float Image::EffectiveFill() const {
    return type == ImageType::Filled ? Mathf::Clamp01(fillAmount) : 1.0f;
}

Rect Image::DrawRect() const {
    RectTransform* own = GetRectTransform();
    Rect r = own != nullptr ? own->LocalRect() : Rect::zero;
    // Sizes of zero or less have no usable aspect and would lead to a division by zero, so the
    // rectangle stays whole.
    if (!preserveAspect || spriteSize.x <= 0.0f || spriteSize.y <= 0.0f || r.width <= 0.0f ||
        r.height <= 0.0f)
        return r;
    float spriteAspect = spriteSize.x / spriteSize.y;
    Vector2 centre = r.center();
    // Only the overlong side shrinks: a square sprite in 200 by 100 becomes 100 by 100 about the
    // same centre.
    if (r.width / r.height > spriteAspect)
        r.width = r.height * spriteAspect;
    else
        r.height = r.width / spriteAspect;
    r.SetCenter(centre);
    return r;
}

Rect Image::FilledRect() const {
    Rect r = DrawRect();
    if (type != ImageType::Filled || fillMethod == FillMethod::Radial360)
        return r;
    float fill = EffectiveFill();
    if (fillMethod == FillMethod::Horizontal) {
        float w = r.width * fill;
        // Shifted so the right edge stays put: width 100 at fill 0.25 moves x by 75.
        if (fillOrigin == static_cast<int>(OriginHorizontal::Right))
            r.x += r.width - w;
        r.width = w;
    } else {
        float h = r.height * fill;
        if (fillOrigin == static_cast<int>(OriginVertical::Top))
            r.y += r.height - h;
        r.height = h;
    }
    return r;
}

float Image::FilledAngle() const {
    return EffectiveFill() * 360.0f;
}

}  // namespace Engine
