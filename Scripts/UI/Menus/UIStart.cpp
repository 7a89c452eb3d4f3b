#include "Scripts/UI/Menus/UIStart.h"

#include "Scripts/UI/GameUI.h"

GameUI* UIStart::UI() const {
    return gameObject->GetComponent<GameUI>().Get();
}

TAVRIN_REGISTER_COMPONENT(UIStart);
