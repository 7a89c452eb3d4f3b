#include "Scripts/UI/UITipManager.h"

#include "Scripts/Content/PlayerData.h"
#include "Scripts/Core/Vendor.h"
#include "Scripts/UI/GameUI.h"
#include "Scripts/World/Session.h"
#include "Scripts/World/World.h"

void UITipManager::Reflect(Engine::TypeBuilder<UITipManager>& t) {
    t.Field("tipCgs", &UITipManager::tipCgs)
        .Field("tipPropertyName", &UITipManager::tipPropertyName)
        .Field("allowOnline", &UITipManager::allowOnline)
        .Message("OnShowMenu", &UITipManager::OnShowMenu);
}

void UITipManager::HideAllTips() {
    for (const Engine::Handle<Engine::CanvasGroup>& tip : tipCgs) {
        if (Engine::CanvasGroup* group = tip.Get())
            GameUI::HideCanvasGroup(*group, true, 0.0f);
    }
}

void UITipManager::OnShowMenu() {
    HideAllTips();
    CheckTips(0);
}

void UITipManager::CheckTips(int order) {
    if (!allowOnline) {
        const World* world = World::Instance();
        if (world != nullptr && world->session && world->session->online)
            return;
    }
    if (order < 0 || order >= static_cast<int>(tipCgs.size())) {
        HideAllTips();
        return;
    }
    if (order != currentTip)
        HideAllTips();
    Vendor* store = Vendor::Instance();
    if (store == nullptr || !store->myPlayerData)
        return;
    const std::string key = tipPropertyName + std::to_string(order);
    if (!store->myPlayerData->Get(key).is_null())
        return;
    if (Engine::CanvasGroup* group = tipCgs[static_cast<std::size_t>(order)].Get())
        GameUI::ShowCanvasGroup(*group, true);
    currentTip = order;
    store->myPlayerData->Set(key, true);
    store->SavePlayerData(false);
}

TAVRIN_REGISTER_COMPONENT(UITipManager);
