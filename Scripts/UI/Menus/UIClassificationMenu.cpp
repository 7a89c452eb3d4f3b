#include "Scripts/UI/Menus/UIClassificationMenu.h"

void UIClassificationMenu::Reflect(Engine::TypeBuilder<UIClassificationMenu>& t) {
    t.Message("OnClassificationUpdated", &UIClassificationMenu::OnClassificationUpdated);
}

TAVRIN_REGISTER_COMPONENT(UIClassificationMenu);
