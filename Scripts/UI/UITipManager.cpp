/*
 * Shows tutorial tips one at a time and records each in the player's properties as it is shown.
 * Showing the menu hides the tips and tries tip 0; later steps come through CheckTips, which hides
 * the tips when the order runs past either end of the list.
 */
#include "Scripts/UI/UITipManager.h"

#include <fmt/format.h>

#include "Scripts/Core/Vendor.h"
#include "Scripts/World/Session.h"
#include "Scripts/World/World.h"

void UITipManager::Reflect(Engine::TypeBuilder<UITipManager>& t) {
    t.Field("tipCgs", &UITipManager::tipCgs)
        .Field("tipPropertyName", &UITipManager::tipPropertyName)
        .Field("allowOnline", &UITipManager::allowOnline)
        .Field("currentTip", &UITipManager::currentTip);
    t.Message("OnShowMenu", &UITipManager::HandleShowMenu);
}

void UITipManager::HandleShowMenu() {
    HideTips();
    CheckTips(0);
}

void UITipManager::CheckTips(int order) {
    const World* world = World::Instance();
    if (!allowOnline && world != nullptr && world->session && world->session->online)
        return;
    if (order < 0 || order >= static_cast<int>(tipCgs.size())) {
        HideTips();
        return;
    }
    // The order is part of the saved key: a tipPropertyName of "Intro" and order 2 give "Intro2".
    // Reordering tipCgs therefore changes which tips count as seen.
    const std::string key = fmt::format("{}{}", tipPropertyName, order);
    // Hiding comes before the seen check, so moving on to a tip already seen still clears the
    // previous one.
    if (order != currentTip)
        HideTips();
    Vendor* vendor = Vendor::Instance();
    if (vendor == nullptr || !vendor->myPlayerData) {
        Engine::Log::Warning("Tips need a signed-in player; tip {} not shown", key);
        return;
    }
    if (vendor->myPlayerData->props.contains(key))
        return;  // seen before
    if (Engine::CanvasGroup* tip = tipCgs[static_cast<std::size_t>(order)].Get()) {
        tip->alpha = 1.0f;
        tip->interactable = true;
        tip->blocksRaycasts = true;
    }
    currentTip = order;
    vendor->myPlayerData->Set(key, true);
    vendor->SavePlayerData(false);
}

void UITipManager::HideTips() {
    for (const auto& handle : tipCgs) {
        if (Engine::CanvasGroup* tip = handle.Get()) {
            tip->alpha = 0.0f;
            tip->interactable = false;
            tip->blocksRaycasts = false;
        }
    }
}

TAVRIN_REGISTER_COMPONENT(UITipManager);
