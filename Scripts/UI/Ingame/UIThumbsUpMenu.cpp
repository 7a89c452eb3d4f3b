/*
 * Plays a short notice with a given line of text. Start hides the panel; ShowThumbsUp, reached
 * through the static instance, sets the label and plays the clip from the animation component on
 * the same object. The label is assigned through reflection, while the other two components are
 * found by LookUp.
 */
#include "Scripts/UI/Ingame/UIThumbsUpMenu.h"

#include "Scripts/World/MenuScreens.h"
#include "engine/Core/Singleton.h"
#include "engine/UI/UIAnimation.h"

TAVRIN_REGISTER_COMPONENT(UIThumbsUpMenu);
TAVRIN_SCREEN_CONTRACT(UIThumbsUpMenu);

void UIThumbsUpMenu::Reflect(Engine::TypeBuilder<UIThumbsUpMenu>& t) {
    t.Field("thumbsUpLabel", &UIThumbsUpMenu::thumbsUpLabel);
}

std::vector<ScreenPath> UIThumbsUpMenu::RequiredPaths(const UIThumbsUpMenu& screen) {
    std::vector<ScreenPath> paths{Requires<Engine::CanvasGroup>(""),
                                  Requires<Engine::UIAnimation>("")};
    // The label is a reflected field with no path to look up, so it is reported as a requirement
    // only while unassigned.
    if (!screen.thumbsUpLabel)
        paths.push_back(ScreenPath{"(thumbsUpLabel)", &Engine::Text::StaticType(), nullptr});
    return paths;
}

void UIThumbsUpMenu::Awake() {
    Engine::ClaimSingleton(instance, *this);
}

void UIThumbsUpMenu::OnDestroy() {
    // Destroying a copy that is not the registered one must leave the registration in place.
    if (instance.Get() == this)
        instance = {};
}

void UIThumbsUpMenu::Start() {
    LookUp();
    if (Engine::CanvasGroup* group = canvasGroup.Get())
        MenuScreens::HideCanvasGroup(*group, true, 0.0f);
}

void UIThumbsUpMenu::LookUp() {
    if (!animation)
        animation = GetComponent<Engine::UIAnimation>();
    if (!canvasGroup)
        canvasGroup = GetComponent<Engine::CanvasGroup>();
}

void UIThumbsUpMenu::ShowThumbsUp(const std::string& label) {
    // A call may come before Start has run, so the components are looked up here too.
    LookUp();
    if (Engine::Text* text = thumbsUpLabel.Get())
        text->SetPlainText(label);
    if (Engine::UIAnimation* clip = animation.Get()) {
        // Stopped first so that a second notice during the first begins again.
        clip->Stop();
        clip->Play(Clip, 1.0f, 0.0f);
    }
}
