#include "Scripts/UI/Menus/UIBankruptedMenu.h"

#include "engine/Core/Singleton.h"

void UIBankruptedMenu::Awake() {
    Engine::ClaimSingleton(instance, *this);
}

TAVRIN_REGISTER_COMPONENT(UIBankruptedMenu);
