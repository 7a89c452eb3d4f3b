#include "Scripts/UI/Menus/UITailorKitsMenu.h"

void UITailorKitsMenu::CreateNewTailorKit(const std::string& returnMenu, bool, bool) {
    Engine::Log::Warning("The kit designer is not available yet (asked from {})", returnMenu);
}

TAVRIN_REGISTER_COMPONENT(UITailorKitsMenu);
