#include "Scripts/UI/Menus/UIIngameMenu.h"

#include "Scripts/UI/GameUI.h"
#include "engine/Engine.h"
#include "engine/UI/UI.h"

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
