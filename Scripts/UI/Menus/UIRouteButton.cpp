/*
 * Tints a route row by asking the route editor, on each frame, whether the working route bears the
 * name in the row's label. Both names are compared in upper case, so routes whose names differ
 * only in case light up together.
 */
#include "Scripts/UI/Menus/UIRouteButton.h"

#include "Scripts/Content/TextCase.h"
#include "Scripts/UI/Menus/UIRouteEditor.h"

void UIRouteButton::Start() {
    if (Engine::Transform* name = transform->Find("Name"))
        label = name->gameObject->GetComponent<Engine::Text>();
    if (Engine::Handle<Engine::GameObject> editor =
            gameObject->Owner().Find("UIStart/" + std::string(UIRouteEditor::MenuName)))
        uiRouteEditor = editor->GetComponent<UIRouteEditor>();
    image = GetComponent<Engine::Image>();
    if (Engine::Image* own = image.Get())
        normalBtnColor = own->color;
}

void UIRouteButton::Update() {
    const UIRouteEditor* editor = uiRouteEditor.Get();
    const Engine::Text* text = label.Get();
    const bool now = editor != nullptr && text != nullptr && editor->activeRoute &&
                     Kelm::ToUpperText(editor->activeRoute->name) == Kelm::ToUpperText(text->text);
    // The colour is written only when the state flips, so other frames leave the image alone.
    if (now == selected)
        return;
    selected = now;
    if (Engine::Image* own = image.Get())
        own->color = selected ? Engine::Color{0.0f, 0.0f, 1.0f, 1.0f} : normalBtnColor;
}

TAVRIN_REGISTER_COMPONENT(UIRouteButton);
