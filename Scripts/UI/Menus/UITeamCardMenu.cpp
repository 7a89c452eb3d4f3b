/*
 * Shows one team on a card and leads on to the team editor or back to where the card came from.
 * ShowTeam has to store the team and the return menu before it opens the menu, because
 * OnShowMenuTeamCard fills the texts, flag, clothing and roster from that stored team. LookUp, run
 * by each handler, finds the neighbouring screens and sets up the roster's rider click once.
 */
#include "Scripts/UI/Menus/UITeamCardMenu.h"

#include <cmath>

#include "Scripts/Core/Vendor.h"
#include "Scripts/UI/Menus/StartScreenLinks.h"
#include "Scripts/UI/Menus/UIRidersMenu.h"
#include "Scripts/UI/Menus/UITeamMenu.h"
#include "Scripts/UI/ScreenChildren.h"
#include "Scripts/UI/UIService.h"
#include "Scripts/World/World.h"
#include "engine/Services/NumberFormat.h"

namespace {

// Shared by nothing but the screen contract: the filling code spells out the same paths, so a
// renamed text must be changed in both places.
constexpr const char* CardTexts[] = {"Panel/Name", "Panel/Ranking", "Panel/StaffScore",
                                     "Panel/Placing", "Panel/Country"};

}  // namespace

void UITeamCardMenu::Reflect(Engine::TypeBuilder<UITeamCardMenu>& t) {
    t.Message("OnShowMenuTeamCard", &UITeamCardMenu::OnShowMenuTeamCard)
        .Message("EditTeamTap", &UITeamCardMenu::EditTeamTap)
        .Message("CloseTap", &UITeamCardMenu::CloseTap);
}

std::vector<ScreenPath> UITeamCardMenu::RequiredPaths(const UITeamCardMenu&) {
    std::vector<ScreenPath> paths;
    for (const char* text : CardTexts)
        paths.push_back(Requires<Engine::Text>(text));
    paths.push_back(Requires<Engine::Image>("Panel/Country/Flag"));
    paths.push_back(Requires<Engine::CanvasGroup>("Panel/JerseysMask"));
    paths.push_back(Requires<Engine::CanvasGroup>(EditPath));
    paths.push_back(Requires<UIRidersMenu>(RosterPath));
    return paths;
}

void UITeamCardMenu::Awake() {
    LookUp();
}

// The editor is looked for again on each call until it is found. The roster part below runs to its
// end once, as the filled rosterMenu handle ends later calls early.
void UITeamCardMenu::LookUp() {
    StartScreenLinks::Fill(vendor, &world, startUI, ui);
    if (GameUI* start = startUI.Get(); start != nullptr && !uiTeamMenu) {
        if (Engine::GameObject* editor = start->GetMenu("Team"))
            uiTeamMenu = editor->GetComponent<UITeamMenu>();
    }
    if (rosterMenu)
        return;
    if (auto* roster = ScreenChildren::Get<UIRidersMenu>(*gameObject, RosterPath)) {
        rosterMenu = roster->SelfAs<UIRidersMenu>();
        // The table plays the click; a rider of any team opens in its card, never the editor.
        roster->overrideRiderClick = true;
        roster->riderClickAction = [](const UIRidersMenu::RiderPtr& rider) {
            Kelm::UIService::ShowRiderCard(rider);
        };
    }
}

// The team is stored even when no start screen is found, and a null team is accepted: the menu
// still opens, but OnShowMenuTeamCard then leaves its contents as they were.
void UITeamCardMenu::ShowTeam(std::shared_ptr<Kelm::Team> shown, const std::string& returnTo) {
    LookUp();
    team = std::move(shown);
    fromMenu = returnTo;
    if (team)
        Engine::Log::Info("Team card: {}", team->id);
    if (GameUI* start = startUI.Get())
        start->ShowMenu("TeamCard", true);
}

std::string UITeamCardMenu::StaffScoreText(float score) {
    // A hair above the product so that a score such as 0.57, which a float holds as
    // 0.569999..., still shows 57.
    const double percent = std::floor(static_cast<double>(score) * 100.0 + 1e-4);
    return Engine::NumberFormat::Format(percent, "N0") + "%";
}

void UITeamCardMenu::OnShowMenuTeamCard() {
    LookUp();
    if (!team)
        return;
    const Engine::GameObject& root = *gameObject;
    const World* w = world.Get();
    // A read-only team gets the edit button only under the world's TEST_EDIT_ALL switch; with no
    // world found the switch counts as off.
    const bool editable = !team->readOnly || (w != nullptr && w->TEST_EDIT_ALL);
    if (auto* edit = ScreenChildren::Get<Engine::CanvasGroup>(root, EditPath))
        GameUI::ToggleCanvasGroup(*edit, editable, 0.0f);

    ScreenChildren::SetText(root, "Panel/Name", team->name);
    ScreenChildren::SetText(root, "Panel/Ranking", Vendor::GetRankingName(team->Ranking()));
    ScreenChildren::SetText(root, "Panel/StaffScore", StaffScoreText(team->StaffScoreNormalized()));
    ScreenChildren::SetText(root, "Panel/Placing", "#" + std::to_string(team->SeasonRankingPos()));
    const Kelm::Country country = team->country();
    ScreenChildren::SetText(root, "Panel/Country", country.name);
    if (auto* flag = ScreenChildren::Get<Engine::Image>(root, "Panel/Country/Flag"))
        GameUI::UpdateFlag(*flag, country);
    if (Engine::GameObject* mask = ScreenChildren::Find(root, "Panel/JerseysMask"))
        GameUI::DecorateClothingMask(*mask, team.get());

    if (UIRidersMenu* roster = rosterMenu.Get()) {
        // The filter is set before the roster is shown, so that the roster is asked for with this
        // team's id and not the previous one's.
        roster->teamFilter = team->id;
        roster->ShowTeamRoster("name");
    }
}

// The editor receives the card's own origin instead of the card, so leaving the editor skips the
// card. An empty origin makes the editor return to "Teams". The editor applies its own check on
// who may edit, and ignores a null team.
void UITeamCardMenu::EditTeamTap() {
    LookUp();
    if (GameUI* global = ui.Get())
        global->Click();
    if (UITeamMenu* editor = uiTeamMenu.Get())
        editor->ShowTeam(team, fromMenu, false);
    else
        Engine::Log::Warning("Team card: no team editor to open {} in", team ? team->id : "");
}

void UITeamCardMenu::CloseTap() {
    LookUp();
    if (GameUI* global = ui.Get())
        global->Click();
    GameUI* start = startUI.Get();
    if (start == nullptr)
        return;
    if (!fromMenu.empty())
        start->ShowMenu(fromMenu, true);
    else
        start->ShowPreviousMenu();
}

TAVRIN_REGISTER_COMPONENT(UITeamCardMenu);
TAVRIN_SCREEN_CONTRACT(UITeamCardMenu);
