#include "Scripts/UI/Menus/UIRiderCardMenu.h"

#include "Scripts/UI/UIService.h"

void UIRiderCardMenu::ShowRider(std::shared_ptr<Kelm::Rider> shown) {
    rider = std::move(shown);
    if (rider)
        Engine::Log::Info("Rider card: trade value {}, id {}", rider->TradeValue(), rider->id);
    if (GameUI* ui = Kelm::UIService::StartUI())
        ui->ShowMenu("RiderCard", true);
}

TAVRIN_REGISTER_COMPONENT(UIRiderCardMenu);
