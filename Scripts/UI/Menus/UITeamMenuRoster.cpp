/*
 * Opens the start interface's roster screen for the team being edited, provided that team has been
 * created. FindRosterScreen stores the screen and its two tables in the editor's handles.
 * EditTeamRoster then resets the search and sets the team filter before showing the menu, so that
 * the tables do not open with the last visit's filters.
 */
#include "Scripts/UI/Menus/UIRosterSignMenu.h"
#include "Scripts/UI/Menus/UITeamMenu.h"

// The roster hand-off; the roster screen itself is UIRosterSignMenu.
namespace {

// The roster screen and its tables, looked up once on the start interface.
void FindRosterScreen(UITeamMenu& editor) {
    // Each handle is tested on its own, so whatever was missing on one visit is looked up again on
    // the next.
    if (!editor.rosterMenu) {
        GameUI* start = editor.startUI.Get();
        if (Engine::GameObject* roster = start != nullptr ? start->GetMenu("Roster") : nullptr)
            editor.rosterMenu = roster->Self();
    }
    const Engine::GameObject* roster = editor.rosterMenu.Get();
    if (roster == nullptr)
        return;
    const auto table = [roster](const char* path) {
        Engine::Transform* found = roster->transform.Find(path);
        return found != nullptr ? found->gameObject->GetComponent<UIRidersMenu>()
                                : Engine::Handle<UIRidersMenu>{};
    };
    if (!editor.uiRidersMenuRosterLeft)
        editor.uiRidersMenuRosterLeft = table(UIRosterSignMenu::SearchTablePath);
    if (!editor.uiRidersMenuRosterRight)
        editor.uiRidersMenuRosterRight = table(UIRosterSignMenu::RosterTablePath);
}

}  // namespace

void UITeamMenu::EditTeamRoster() {
    LookUp();
    GameUI* global = ui.Get();
    if (global != nullptr)
        global->Click();
    if (!team || !team->created) {
        if (global != nullptr)
            global->Notice("Please create the team first before editing the roster");
        return;
    }
    FindRosterScreen(*this);
    // The name filter and the text field are reset separately: the field is emptied below without
    // notifying listeners, so that step alone would leave the old filter active.
    if (UIRidersMenu* left = uiRidersMenuRosterLeft.Get())
        left->nameFilter.clear();
    if (UIRidersMenu* right = uiRidersMenuRosterRight.Get())
        right->teamFilter = team->id;
    if (const Engine::GameObject* roster = rosterMenu.Get()) {
        Engine::Transform* found = roster->transform.Find(UIRosterSignMenu::SearchFieldPath);
        if (auto field =
                found != nullptr ? found->gameObject->GetComponent<Engine::InputField>() : nullptr)
            field->SetTextWithoutNotify("");
    }
    if (GameUI* start = startUI.Get())
        start->ShowMenu("Roster", true);
    else
        Engine::Log::Warning("Team editor: no start interface to show the roster screen on");
    SetTip(RosterAddTipPath, false);
}
