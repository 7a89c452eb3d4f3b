#include "Scripts/UI/Menus/UITeamMenu.h"

#include "Scripts/UI/UIService.h"

// least interface until the screen lands
void UITeamMenu::ShowTeam(std::shared_ptr<Kelm::Team> shown, const std::string& returnTo,
                          bool tutorial) {
    team = std::move(shown);
    returnMenu = returnTo;
    isTutorial = tutorial;
    if (GameUI* ui = Kelm::UIService::StartUI())
        ui->ShowMenu("Team", true);
}

TAVRIN_REGISTER_COMPONENT(UITeamMenu);
