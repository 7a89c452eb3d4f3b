#include "Scripts/UI/Menus/UIPurchaseMenu.h"

#include "Scripts/UI/UIService.h"

void UIPurchaseMenu::ShowPurchase(std::shared_ptr<Kelm::KitItem> item, int count,
                                  std::function<void()> onPurchased) {
    kitItem = std::move(item);
    quantity = count;
    callback = std::move(onPurchased);
    if (GameUI* ui = Kelm::UIService::StartUI())
        ui->ShowMenu("Purchase", true);
}

TAVRIN_REGISTER_COMPONENT(UIPurchaseMenu);
