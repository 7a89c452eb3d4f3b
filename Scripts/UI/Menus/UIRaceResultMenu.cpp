#include "Scripts/UI/Menus/UIRaceResultMenu.h"

#include "Scripts/UI/UIService.h"

void UIRaceResultMenu::ShowRaceResult(std::shared_ptr<Kelm::RaceResult> shown, int mode,
                                      const std::string& returnTo) {
    result = std::move(shown);
    resultsMode = mode;
    fromMenu = returnTo;
    GameUI* ui = Kelm::UIService::StartUI();
    if (ui != nullptr && !ui->IsMenuShowing("RaceResult"))
        ui->ShowMenu("RaceResult", true);
}

TAVRIN_REGISTER_COMPONENT(UIRaceResultMenu);
