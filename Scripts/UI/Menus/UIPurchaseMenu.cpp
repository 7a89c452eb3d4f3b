/*
 * Asks the player to confirm buying a quantity of one item, leaving the payment itself to a
 * callback from the caller. ShowPurchase stores the item, total and callback and opens the menu;
 * the confirm button then raises a dialog, and only its acceptance runs the callback. Completing
 * and going back both clear the callback and hide the menu.
 */
#include "Scripts/UI/Menus/UIPurchaseMenu.h"

#include <string>

#include "Scripts/UI/GameUI.h"
#include "Scripts/UI/ScreenChildren.h"
#include "Scripts/UI/UIService.h"
#include "engine/Services/NumberFormat.h"
#include "engine/UI/UI.h"

void UIPurchaseMenu::Reflect(Engine::TypeBuilder<UIPurchaseMenu>& t) {
    t.Message("CompletePurchaseTap", &UIPurchaseMenu::CompletePurchaseTap)
        .Message("BackTap", &UIPurchaseMenu::BackTap);
}

std::vector<ScreenPath> UIPurchaseMenu::RequiredPaths(const UIPurchaseMenu&) {
    return {Requires<Engine::Text>(ItemNamePath),  Requires<Engine::Text>(QuantityPath),
            Requires<Engine::Text>(CostPath),      Requires<Engine::Text>(TotalPath),
            Requires<Engine::Button>(ConfirmPath), Requires<Engine::Button>(BackPath)};
}

void UIPurchaseMenu::ShowPurchase(std::shared_ptr<Kelm::KitItem> item, int count,
                                  std::function<void()> onPurchased) {
    // A null item leaves any earlier purchase and its texts as they were.
    if (!item)
        return;
    kitItem = std::move(item);
    quantity = count;
    // The cast comes before the multiplication so the product is formed in the wider type: 50 at
    // 60,000,000 each make 3,000,000,000, more than a 32-bit int holds.
    finalCost = static_cast<long long>(count) * kitItem->cost;
    purchaseCallback = std::move(onPurchased);
    ScreenChildren::SetText(*gameObject, ItemNamePath, kitItem->name);
    ScreenChildren::SetText(*gameObject, QuantityPath,
                            "x" + Engine::NumberFormat::Format(quantity, "N0"));
    ScreenChildren::SetText(*gameObject, CostPath,
                            Engine::NumberFormat::Format(kitItem->cost, "N0"));
    ScreenChildren::SetText(*gameObject, TotalPath, Engine::NumberFormat::Format(finalCost, "N0"));
    if (GameUI* start = Kelm::UIService::StartUI())
        start->ShowMenu(MenuName, true);
}

// Nothing is paid here. The dialog text uses the stored quantity and total, so it agrees with the
// page.
void UIPurchaseMenu::CompletePurchaseTap() {
    GameUI* global = GameUI::Instance();
    if (global == nullptr || !kitItem)
        return;
    global->Click();
    const Engine::Handle<UIPurchaseMenu> self = SelfAs<UIPurchaseMenu>();
    global->Confirm("Purchase " + std::to_string(quantity) + "x " + kitItem->name + " for €" +
                        Engine::NumberFormat::Format(finalCost, "N0") + " kredos?",
                    [self] {
                        if (UIPurchaseMenu* screen = self.Get())
                            screen->Complete();
                    });
}

void UIPurchaseMenu::Complete() {
    // Taken out before it runs: a second confirmation finds nothing left to pay.
    std::function<void()> pay = std::move(purchaseCallback);
    // A moved-from std::function is not guaranteed to be empty, so it is cleared explicitly,
    // before the payment runs.
    purchaseCallback = nullptr;
    if (pay)
        pay();
    if (GameUI* start = Kelm::UIService::StartUI())
        start->HideMenu(MenuName);
}

void UIPurchaseMenu::BackTap() {
    if (GameUI* global = GameUI::Instance())
        global->Click();
    // Dropping the callback cancels the purchase: a confirmation accepted after this finds nothing
    // to run and merely hides the menu.
    purchaseCallback = nullptr;
    if (GameUI* start = Kelm::UIService::StartUI())
        start->HideMenu(MenuName);
}

TAVRIN_REGISTER_COMPONENT(UIPurchaseMenu);
TAVRIN_SCREEN_CONTRACT(UIPurchaseMenu);
