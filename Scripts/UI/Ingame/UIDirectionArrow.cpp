/*
 * Copies one of three sprite names into the image on the same object, chosen by turnDirection.
 * UpdateSprite runs on every Update, so whoever changes the direction only sets the field and the
 * arrow follows.
 */
#include "Scripts/UI/Ingame/UIDirectionArrow.h"

TAVRIN_REGISTER_COMPONENT(UIDirectionArrow);

void UIDirectionArrow::Reflect(Engine::TypeBuilder<UIDirectionArrow>& t) {
    t.Field("forwardsIcon", &UIDirectionArrow::forwardsIcon)
        .Field("leftIcon", &UIDirectionArrow::leftIcon)
        .Field("rightIcon", &UIDirectionArrow::rightIcon);
}

void UIDirectionArrow::Start() {
    image = GetComponent<Engine::Image>();
    UpdateSprite();
}

void UIDirectionArrow::UpdateSprite() {
    // Without an Image on this object there is nothing to switch.
    Engine::Image* shown = image.Get();
    if (shown == nullptr)
        return;
    switch (turnDirection) {
        case Kelm::TurnDirection::Forwards:
            shown->sprite = forwardsIcon;
            break;
        case Kelm::TurnDirection::Left:
            shown->sprite = leftIcon;
            break;
        case Kelm::TurnDirection::Right:
            shown->sprite = rightIcon;
            break;
    }
}
