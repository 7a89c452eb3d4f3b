#include "Scripts/UI/Menus/UITeamCardMenu.h"

#include "Scripts/UI/UIService.h"

void UITeamCardMenu::ShowTeam(std::shared_ptr<Kelm::Team> shown, const std::string& returnTo) {
    team = std::move(shown);
    fromMenu = returnTo;
    if (team)
        Engine::Log::Info("Team card: {}", team->id);
    if (GameUI* ui = Kelm::UIService::StartUI())
        ui->ShowMenu("TeamCard", true);
}

TAVRIN_REGISTER_COMPONENT(UITeamCardMenu);
