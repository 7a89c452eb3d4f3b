/*
 * Polls the current session every frame and shows or hides the box to match, with no message
 * needed to open it. Start hides it first, so it stays out of sight until Update finds a followed
 * rider who meets the conditions.
 */
#include "Scripts/UI/Ingame/UIRolloutBoxMenu.h"

#include "Scripts/Core/Vendor.h"
#include "Scripts/Riders/RiderAI.h"
#include "Scripts/Riders/RiderController.h"
#include "Scripts/UI/Ingame/StartPanelLookups.h"
#include "Scripts/UI/ScreenChildren.h"

TAVRIN_REGISTER_COMPONENT(UIRolloutBoxMenu);
TAVRIN_SCREEN_CONTRACT(UIRolloutBoxMenu);

void UIRolloutBoxMenu::Reflect(Engine::TypeBuilder<UIRolloutBoxMenu>& t) {
    t.Field("rolloutSplashMenu", &UIRolloutBoxMenu::rolloutSplashMenu);
}

std::vector<ScreenPath> UIRolloutBoxMenu::RequiredPaths(const UIRolloutBoxMenu&) {
    return {Requires<Engine::CanvasGroup>(""), Requires<Engine::Text>(DistancePath)};
}

void UIRolloutBoxMenu::Start() {
    LookUp();
    if (Engine::CanvasGroup* group = canvasGroup.Get())
        MenuScreens::HideCanvasGroup(*group, true, 0.0f);
}

void UIRolloutBoxMenu::LookUp() {
    if (!canvasGroup)
        canvasGroup = GetComponent<Engine::CanvasGroup>();
    if (!distanceLabel)
        if (auto* label = ScreenChildren::Get<Engine::Text>(*gameObject, DistancePath))
            distanceLabel = label->SelfAs<Engine::Text>();
}

// A splash assigned in the layout wins; otherwise the menu is looked up until found. With no
// splash at all the result is 0, so its absence does not hold the box back.
float UIRolloutBoxMenu::SplashAlpha() {
    if (!rolloutSplashMenu) {
        if (MenuScreens* menus = MenuScreens::Main())
            if (Engine::GameObject* splash = menus->GetMenu(SplashMenu))
                rolloutSplashMenu = splash->GetComponent<Engine::CanvasGroup>();
    }
    const Engine::CanvasGroup* splash = rolloutSplashMenu.Get();
    return splash ? splash->alpha : 0.0f;
}

void UIRolloutBoxMenu::Update() {
    const std::shared_ptr<Kelm::Session> session = StartPanelLookups::CurrentSession();
    const Player* rider = session ? StartPanelLookups::FollowedRider(*session).Get() : nullptr;
    const RiderAI* ai = rider ? rider->riderAI.Get() : nullptr;
    const RiderController* controller = rider ? rider->riderController.Get() : nullptr;
    // The order matters: a non-null ai implies a rider and thus a session, so session is
    // dereferenced only when there is one. SplashAlpha comes last and is asked only once the rest
    // holds. At a splash alpha of 0.6 the box stays hidden, at 0.4 it may show, so it appears
    // partway through a fade.
    const bool shown = ai != nullptr && controller != nullptr &&
                       session->discipline == Kelm::Discipline::Road && !ai->rolledOut &&
                       controller->distanceFromStartline > 0 && SplashAlpha() < 0.5f;
    if (!shown) {
        StartPanelLookups::Hide(canvasGroup.Get());
        return;
    }
    StartPanelLookups::Show(canvasGroup.Get());
    if (Engine::Text* label = distanceLabel.Get())
        label->SetPlainText(Vendor::GetDistanceString(
            controller->distanceFromStartline * World::WorldMeterFactor, Unit::Auto));
}
