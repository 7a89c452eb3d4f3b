#include "Scripts/UI/Menus/UIRiderCardMenu.h"

#include "Scripts/UI/UIService.h"

namespace {

template <typename R>
void LogRider(const R& shown) {
    if constexpr (requires { shown.TradeValue(); })
        Engine::Log::Info("Rider card: trade value {}, id {}", shown.TradeValue(), shown.id);
    else
        Engine::Log::Info("Rider card: id {}", shown.id);
}

}  // namespace

void UIRiderCardMenu::ShowRider(std::shared_ptr<Kelm::Rider> shown) {
    rider = std::move(shown);
    if (rider)
        LogRider(*rider);
    if (GameUI* ui = Kelm::UIService::StartUI())
        ui->ShowMenu("RiderCard", true);
}

TAVRIN_REGISTER_COMPONENT(UIRiderCardMenu);
