/*
 * Runs the screen on which a team's roster is put together, with a search table and a roster table
 * side by side. Showing it rebuilds both tables from the build info they last used and points
 * their row taps at the rider card. Closing it hides the menu and, until a property in the player
 * data is set, asks the team editor for its save tip. Handles are looked up again at the start of
 * each message, so they may be empty before that.
 */
#include "Scripts/UI/Menus/UIRosterSignMenu.h"

#include "Scripts/Content/PlayerData.h"
#include "Scripts/Core/Vendor.h"
#include "Scripts/UI/Menus/UIRidersMenu.h"
#include "Scripts/UI/Menus/UITeamMenu.h"
#include "Scripts/UI/UIService.h"
#include "Scripts/UI/UITipManager.h"

namespace {

UIRidersMenu* TableAt(const Engine::GameObject& screen, const char* path) {
    Engine::Transform* found = screen.transform.Find(path);
    return found != nullptr ? found->gameObject->GetComponent<UIRidersMenu>().Get() : nullptr;
}

}  // namespace

void UIRosterSignMenu::Reflect(Engine::TypeBuilder<UIRosterSignMenu>& t) {
    t.Message("OnShowMenuRoster", &UIRosterSignMenu::OnShowMenuRoster)
        .Message("OnRiderSigned", &UIRosterSignMenu::OnRiderSigned)
        .Message("CloseMenu", &UIRosterSignMenu::CloseMenu);
}

std::vector<ScreenPath> UIRosterSignMenu::RequiredPaths(const UIRosterSignMenu&) {
    return {Requires<UIRidersMenu>(SearchTablePath), Requires<UIRidersMenu>(RosterTablePath),
            Requires<Engine::InputField>(SearchFieldPath), Requires<UITipManager>("")};
}

void UIRosterSignMenu::Awake() {
    // Only the instance that claims the singleton does its first lookup here.
    if (Engine::ClaimSingleton(instance, *this))
        LookUp();
}

void UIRosterSignMenu::LookUp() {
    if (!vendor) {
        if (Vendor* store = Vendor::Instance())
            vendor = store->SelfAs<Vendor>();
    }
    if (!tipManager)
        tipManager = GetComponent<UITipManager>();
    if (!startUI) {
        if (auto root = transform->Root().gameObject->GetComponent<GameUI>())
            startUI = root;
    }
}

UIRidersMenu* UIRosterSignMenu::SearchTable() const {
    return TableAt(*gameObject, SearchTablePath);
}

UIRidersMenu* UIRosterSignMenu::RosterTable() const {
    return TableAt(*gameObject, RosterTablePath);
}

void UIRosterSignMenu::OnShowMenuRoster() {
    LookUp();
    for (UIRidersMenu* table : {SearchTable(), RosterTable()}) {
        // Either table may be missing, and the other is still set up.
        if (table == nullptr)
            continue;
        // A copy goes in because OnBuildTable takes a reference and lastTableBuildInfo belongs to
        // the table being rebuilt.
        if (table->lastTableBuildInfo)
            table->OnBuildTable(TableBuildInfo(*table->lastTableBuildInfo));
        table->riderClickAction = [](const UIRidersMenu::RiderPtr& rider) {
            if (GameUI* global = GameUI::Instance())
                global->Click();
            Kelm::UIService::ShowRiderCard(rider);
        };
    }
}

void UIRosterSignMenu::OnRiderSigned() {
    LookUp();
    if (UITipManager* tips = tipManager.Get())
        tips->CheckTips(1);
}

void UIRosterSignMenu::CloseMenu() {
    LookUp();
    if (GameUI* start = startUI.Get())
        start->HideMenuTap("Roster");
    // The menu is hidden by now, so a missing store or missing player data costs only the tip.
    Vendor* store = vendor.Get();
    if (store == nullptr || !store->myPlayerData)
        return;
    // Null means the property was never set; whatever else it holds counts as closed before.
    if (!store->myPlayerData->Get(ClosedTipProperty).is_null())
        return;
    if (UITeamMenu* editor = UITeamMenu::Instance())
        editor->ShowSaveTip();
    store->myPlayerData->Set(ClosedTipProperty, true);
}

TAVRIN_REGISTER_COMPONENT(UIRosterSignMenu);
TAVRIN_SCREEN_CONTRACT(UIRosterSignMenu);
