/*
 * Handles the two taps of the advice screen by driving the start screen's GameUI: one opens the
 * my-team page and then its finances tab, the other hides this menu. The page must be current
 * before the tab is asked for. If the start screen is missing, both taps do nothing.
 */
#include "Scripts/UI/Menus/UIFinancialAdvisorMenu.h"

#include "Scripts/UI/GameUI.h"
#include "Scripts/UI/Menus/UIMyTeamMenu.h"
#include "Scripts/UI/Menus/UIStart.h"
#include "engine/Core/Singleton.h"

void UIFinancialAdvisorMenu::Reflect(Engine::TypeBuilder<UIFinancialAdvisorMenu>& t) {
    t.Message("FindASponsorTap", &UIFinancialAdvisorMenu::FindASponsorTap)
        .Message("CloseTap", &UIFinancialAdvisorMenu::CloseTap);
}

void UIFinancialAdvisorMenu::Awake() {
    // The result can be ignored because no further setup depends on winning the claim.
    Engine::ClaimSingleton(instance, *this);
}

void UIFinancialAdvisorMenu::FindASponsorTap() {
    UIStart* start = UIStart::Instance();
    GameUI* startUI = start != nullptr ? start->StartUI() : nullptr;
    if (startUI == nullptr)
        return;
    startUI->ShowMenuTap("MyTeam");
    // The page refuses to open without a career team; then there is no tab to show.
    if (startUI->GetCurrentPrimaryMenu() != "MyTeam")
        return;
    if (UIMyTeamMenu* myTeam = UIMyTeamMenu::Instance())
        myTeam->ShowFinancesTab(true);
}

void UIFinancialAdvisorMenu::CloseTap() {
    UIStart* start = UIStart::Instance();
    if (GameUI* startUI = start != nullptr ? start->StartUI() : nullptr)
        startUI->HideMenuTap(MenuName);
}

TAVRIN_REGISTER_COMPONENT(UIFinancialAdvisorMenu);
