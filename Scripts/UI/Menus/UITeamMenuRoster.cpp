#include "Scripts/UI/Menus/UITeamMenu.h"

// The roster hand-off; the roster screen itself is UIRosterSignMenu.
void UITeamMenu::EditTeamRoster() {
    Engine::Log::Warning("Team editor: the roster screen is not available yet");
}
