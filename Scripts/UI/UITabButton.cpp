/*
 * Compares the container's current primary menu with this tab each frame and sets the button's
 * colour multiplier to match. Start finds the label and button once; without a container the tab
 * counts as not current.
 */
#include "Scripts/UI/UITabButton.h"

#include "Scripts/UI/GameUI.h"

namespace {

// Changes only the letters a to z; other bytes pass through as they are.
std::string Upper(std::string_view text, bool dropSpaces = false) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (dropSpaces && c == ' ')
            continue;
        out.push_back(c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c);
    }
    return out;
}

}  // namespace

void UITabButton::Reflect(Engine::TypeBuilder<UITabButton>& t) {
    t.Field("tabs", &UITabButton::tabs);
}

void UITabButton::Start() {
    if (Engine::Transform* child = transform->Find("Label"))
        label = child->gameObject->GetComponent<Engine::Text>();
    button = GetComponent<Engine::Button>();
}

bool UITabButton::IsCurrent() const {
    const GameUI* container = tabs.Get();
    if (container == nullptr)
        return false;
    const std::string menu = Upper(container->GetCurrentPrimaryMenu());
    const std::string name = Upper(gameObject->name);
    // A menu "TeamCard" matches the label "Team Card", since both become "TEAMCARD".
    if (const Engine::Text* text = label.Get(); text != nullptr && menu == Upper(text->text, true))
        return true;
    return "TAB" + menu == name || "TAB_" + menu == name;
}

void UITabButton::Update() {
    if (Engine::Button* target = button.Get())
        target->colors.colorMultiplier = IsCurrent() ? 2.0f : 1.0f;
}

TAVRIN_REGISTER_COMPONENT(UITabButton);
