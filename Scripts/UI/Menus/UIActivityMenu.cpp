#include "Scripts/UI/Menus/UIActivityMenu.h"

void UIActivityMenu::ShowActivity(std::shared_ptr<Kelm::Activity> shown,
                                  std::function<void()> then) {
    activity = std::move(shown);
    onClosed = std::move(then);
}

void UIActivityMenu::Close() {
    std::function<void()> then = std::move(onClosed);
    onClosed = nullptr;
    if (then)
        then();
}

TAVRIN_REGISTER_COMPONENT(UIActivityMenu);
