/*
 * Mirrors the name tag setting into a static flag through a subscription made during static
 * initialisation, and turns the classification button visible and interactive at once, doing
 * nothing when no engine runtime is current or the button isn't found.
 */
#include "Scripts/UI/Menus/UIIngameMenu.h"

#include "Scripts/Core/GameSetting.h"
#include "Scripts/UI/GameUI.h"
#include "engine/Engine.h"
#include "engine/UI/UI.h"

namespace {
[[maybe_unused]] const bool nametagsFollowSettings = [] {
    GameSetting::Subscribe("show_nametags", [](const SettingValue& v, GameSetting::Source) {
        UIIngameMenu::NametagsShow = SettingAs<bool>(v);
    });
    return true;
}();
}  // namespace

void UIIngameMenu::ShowClassificationButton() {
    if (!Engine::Runtime::HasCurrent())
        return;
    Engine::Handle<Engine::GameObject> button =
        Engine::Runtime::Current().Find(ClassificationButtonPath);
    if (!button)
        return;
    if (Engine::CanvasGroup* group = button->GetComponent<Engine::CanvasGroup>().Get())
        GameUI::ToggleCanvasGroup(*group, true, 0);
}
