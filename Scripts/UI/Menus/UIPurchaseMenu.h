#pragma once

#include <functional>
#include <memory>

#include "Scripts/Content/KitItem.h"
#include "engine/Engine.h"

// The purchase summary of the menu "Purchase". So far ShowPurchase keeps the item, the
// quantity and the completion action and shows the menu; the summary and its confirmation
// come with the kit screens.
class UIPurchaseMenu : public Engine::Component {
    TAVRIN_COMPONENT(UIPurchaseMenu, Engine::Component)
public:
    std::shared_ptr<Kelm::KitItem> kitItem;
    int quantity = 0;
    std::function<void()> callback;

    void ShowPurchase(std::shared_ptr<Kelm::KitItem> item, int count,
                      std::function<void()> onPurchased);
};
