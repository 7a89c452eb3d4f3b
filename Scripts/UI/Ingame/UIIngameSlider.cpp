/*
 * Tints the tab and both sub-menu images each frame from the position of the drawer on the same
 * object, and gives other screens static access to that drawer and its sub-menu container. Awake
 * claims the one instance that the static methods go through and Start finds the images by child
 * name. Without an instance the accessors return null and ResetFor does nothing.
 */
#include "Scripts/UI/Ingame/UIIngameSlider.h"

#include "Scripts/UI/GameUI.h"
#include "Scripts/UI/UIDraggableRect.h"

TAVRIN_REGISTER_COMPONENT(UIIngameSlider);
TAVRIN_SCREEN_CONTRACT(UIIngameSlider);

void UIIngameSlider::Reflect(Engine::TypeBuilder<UIIngameSlider>& t) {
    t.Field("tabButton", &UIIngameSlider::tabButton)
        .Field("slidDownColor", &UIIngameSlider::slidDownColor);
}

std::vector<ScreenPath> UIIngameSlider::RequiredPaths(const UIIngameSlider&) {
    return {Requires<Engine::Image>("Career"), Requires<Engine::Image>("Online")};
}

UIDraggableRect* UIIngameSlider::Instance() {
    const UIIngameSlider* slider = instance.Get();
    return slider ? slider->gameObject->GetComponent<UIDraggableRect>().Get() : nullptr;
}

GameUI* UIIngameSlider::SliderUI() {
    const UIIngameSlider* slider = instance.Get();
    return slider ? slider->gameObject->GetComponent<GameUI>().Get() : nullptr;
}

void UIIngameSlider::ResetFor(bool online) {
    if (UIDraggableRect* drawer = Instance())
        drawer->Reset();
    if (GameUI* menus = SliderUI()) {
        menus->HideMenuImmediate(online ? "Career" : "Online", false);
        menus->ShowMenuImmediate(online ? "Online" : "Career", false);
    }
}

void UIIngameSlider::Awake() {
    Engine::ClaimSingleton(instance, *this);
}

void UIIngameSlider::OnDestroy() {
    // Clears the handle only when it points here, so destroying another copy leaves the registered
    // one in place.
    if (instance.Get() == this)
        instance = {};
}

void UIIngameSlider::Start() {
    if (Engine::Transform* career = transform->Find("Career"))
        sliderCareerMenu = career->gameObject->GetComponent<Engine::Image>();
    if (Engine::Transform* online = transform->Find("Online"))
        sliderOnlineMenu = online->gameObject->GetComponent<Engine::Image>();
}

void UIIngameSlider::Update() {
    const UIDraggableRect* drawer = GetComponent<UIDraggableRect>().Get();
    if (drawer == nullptr)
        return;
    // k is 0 at the top and 1 fully down: a yDelta of 0.25 gives 0.75, so a channel of 0.8 becomes
    // 0.6. Alpha is passed on unscaled.
    const float k = 1.0f - drawer->yDelta();
    const Engine::Color tint{k * slidDownColor.r, k * slidDownColor.g, k * slidDownColor.b,
                             slidDownColor.a};
    for (Engine::Image* image : {tabButton.Get(), sliderCareerMenu.Get(), sliderOnlineMenu.Get()}) {
        if (image != nullptr)
            image->color = tint;
    }
}
