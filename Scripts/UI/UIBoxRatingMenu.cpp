/*
 * Sizes the bar again on every frame, so a new rating or row width shows without a call. A Refresh
 * that has to look up the rects only does that; sizing starts with the next one.
 */
#include "Scripts/UI/UIBoxRatingMenu.h"

#include <cmath>

#include "Scripts/Core/Math.h"

void UIBoxRatingMenu::Reflect(Engine::TypeBuilder<UIBoxRatingMenu>& t) {
    t.Field("rating", &UIBoxRatingMenu::rating);
}

float UIBoxRatingMenu::BarWidth(float value, float w) {
    const float a = Kelm::Math::RoundToNearest(value * 5.0f, 0.5f);
    const float k = w / 208.2f;
    const float g = k * 26.06396f;
    // One quarter of g is added per full box and a tenth of the rest per half box. For w 208.2 and
    // rating 0.5, a is 2.5 and the width is 13.03 + 91.07 - 0.5 = 103.6.
    return std::floor(a) * g * 0.25f + 2.0f * a * ((w - g) / 5.0f * 0.5f) - k * 0.5f;
}

void UIBoxRatingMenu::Refresh() {
    if (!rootRect || !barRect) {
        rootRect = gameObject->GetComponent<Engine::RectTransform>();
        if (Engine::Transform* bar = transform->Find("Mask/Bar"))
            barRect = bar->gameObject->GetComponent<Engine::RectTransform>();
        return;
    }
    barRect->SetSizeWithCurrentAnchors(Engine::RectTransform::Axis::Horizontal,
                                       BarWidth(rating, rootRect->Width()));
}

TAVRIN_REGISTER_COMPONENT(UIBoxRatingMenu);
