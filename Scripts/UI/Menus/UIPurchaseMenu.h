#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "Scripts/Content/KitItem.h"
#include "Scripts/UI/ScreenContract.h"
#include "engine/Engine.h"

class GameUI;

// The summary and confirmation of buying a quantity of one kit item, the menu "Purchase". It
// pays nothing itself: the completion action handed to ShowPurchase pays and records the
// purchase, and runs at most once however often the player confirms.
class UIPurchaseMenu : public Engine::Component {
    TAVRIN_COMPONENT(UIPurchaseMenu, Engine::Component)
public:
    static void Reflect(Engine::TypeBuilder<UIPurchaseMenu>& t);
    static std::vector<ScreenPath> RequiredPaths(const UIPurchaseMenu& screen);

    static constexpr const char* MenuName = "Purchase";
    static constexpr const char* ItemNamePath = "Panel/Summary/Item Name";
    static constexpr const char* QuantityPath = "Panel/Summary/Quantity";
    static constexpr const char* CostPath = "Panel/Summary/Cost/Kredos";
    static constexpr const char* TotalPath = "Panel/Summary/Total/Kredos";
    static constexpr const char* ConfirmPath = "Panel/ButtonPurchase";
    static constexpr const char* BackPath = "Panel/ButtonBack";

    std::shared_ptr<Kelm::KitItem> kitItem;
    int quantity = 0;
    long long finalCost = 0;
    std::function<void()> purchaseCallback;

    void ShowPurchase(std::shared_ptr<Kelm::KitItem> item, int count,
                      std::function<void()> onPurchased);
    // The confirm button: asks once more, then completes the purchase.
    void CompletePurchaseTap();
    void BackTap();

private:
    void Complete();
};
