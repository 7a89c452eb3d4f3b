#include "Scripts/UI/Menus/UITeamMenu.h"

// The signing and termination hand-offs; the screens are UISignRiderMenu and
// UITerminateContractMenu.
void UITeamMenu::ShowSignRiderFromRoster(const std::shared_ptr<Kelm::Rider>&) {
    Engine::Log::Warning("Team editor: the signing screen is not available yet");
}

void UITeamMenu::ShowTerminateRiderFromRoster(const std::shared_ptr<Kelm::Rider>&) {
    Engine::Log::Warning("Team editor: the termination screen is not available yet");
}
