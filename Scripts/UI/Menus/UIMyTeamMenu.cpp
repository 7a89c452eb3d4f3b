/*
 * Shows the career team's own screen: a header with name, ranking, balance and pay date, and tabs
 * for the season league, statistics and finances. OnShowMenuMyTeam takes the team, campaign and
 * season and then reopens the visible tab, whose OnShowMenu handler reads those members. The
 * handlers therefore depend on that method having run and return early, or show the NoSeason page,
 * when something is missing. Refresh is the lighter path, which rereads the team and rewrites the
 * header alone.
 */
#include "Scripts/UI/Menus/UIMyTeamMenu.h"

#include <cmath>

#include "Scripts/Content/Campaign.h"
#include "Scripts/Core/Vendor.h"
#include "Scripts/UI/Menus/StartScreenLinks.h"
#include "Scripts/UI/Menus/UIFinancesMenu.h"
#include "Scripts/UI/Menus/UIMyTeamResultsMenu.h"
#include "Scripts/UI/Menus/UITeamMenu.h"
#include "Scripts/UI/ScreenChildren.h"
#include "Scripts/UI/TableRows.h"
#include "Scripts/UI/UIList.h"
#include "Scripts/UI/UIService.h"
#include "engine/Services/NumberFormat.h"

namespace {

const Engine::Color White{1.0f, 1.0f, 1.0f, 1.0f};
const Engine::Color Red{1.0f, 0.0f, 0.0f, 1.0f};
const Engine::Color Blue{0.0f, 0.0f, 1.0f, 1.0f};
const Engine::Color Gold{255.0f / 255.0f, 215.0f / 255.0f, 0.0f, 1.0f};

std::string N0(double value) {
    return Engine::NumberFormat::Format(value, "N0");
}

// Paths below StatsPath that the screen contract requires. OnShowMenuStats spells out the same
// paths when it writes the texts, so a change to one must be made in both.
const char* const StatsTexts[] = {"SeasonPoints/Points", "Victories/Victories", "Time/Time",
                                  "Distance/DistElev", "StaffScore/Score"};

}  // namespace

void UIMyTeamMenu::Reflect(Engine::TypeBuilder<UIMyTeamMenu>& t) {
    t.Message("OnShowMenuMyTeam", &UIMyTeamMenu::OnShowMenuMyTeam)
        .Message("OnShowMenuSeason", &UIMyTeamMenu::OnShowMenuSeason)
        .Message("OnShowMenuStats", &UIMyTeamMenu::OnShowMenuStats)
        .Message("ShowEditMyTeamClick", &UIMyTeamMenu::ShowEditMyTeamClick);
}

std::vector<ScreenPath> UIMyTeamMenu::RequiredPaths(const UIMyTeamMenu&) {
    using Engine::Text;
    const std::string tabs = std::string(TabsPath) + "/";
    std::vector<ScreenPath> paths = {
        Requires<Text>(TitlePath),
        Requires<Text>(RankPath),
        Requires<Text>(KredosPath),
        Requires<Text>(SeasonPointsPath),
        Requires<GameUI>(TabsPath),
        Requires<GameUI>(FinancesPath),
        Requires<UIFinancesMenu>(FinancesPath),
        Requires<Text>(PayDayPath),
        Requires<UIList>(tabs + LeaguePath),
        Requires<Text>(tabs + SliderPath + "/Label"),
        Requires<Text>(tabs + SliderPath + "/Points"),
        Requires<Engine::CanvasGroup>(tabs + "NoSeason"),
        Requires<UIMyTeamResultsMenu>(tabs + "Results"),
    };
    for (const char* text : StatsTexts)
        paths.push_back(Requires<Text>(tabs + StatsPath + "/" + text));
    return paths;
}

void UIMyTeamMenu::Awake() {
    // An instance that does not get the singleton stops here with its links unfilled.
    if (!Engine::ClaimSingleton(instance, *this))
        return;
    LookUp();
}

// Runs at Awake and again on each showing. The tabs and finances handles are searched for just
// while empty, so a child that was not there at first is picked up later.
void UIMyTeamMenu::LookUp() {
    Engine::Handle<Vendor> store;
    StartScreenLinks::Fill(store, nullptr, startUI, ui);
    if (!tabs) {
        if (auto* container = ScreenChildren::Get<GameUI>(*gameObject, TabsPath))
            tabs = container->SelfAs<GameUI>();
    }
    if (!financesMenu) {
        if (auto* report = ScreenChildren::Get<UIFinancesMenu>(*gameObject, FinancesPath))
            financesMenu = report->SelfAs<UIFinancesMenu>();
    }
}

Engine::GameObject* UIMyTeamMenu::InTabs(const std::string& path) const {
    GameUI* container = tabs.Get();
    return container != nullptr ? ScreenChildren::Find(*container->gameObject, path) : nullptr;
}

// --- Showing ------------------------------------------------------------------------

void UIMyTeamMenu::OnShowMenuMyTeam() {
    LookUp();
    // Without a career team the screen goes no further, and the tab handlers find myTeam null and
    // return.
    myTeam = StartScreenLinks::CareerTeamOrRefuse(startUI.Get(), ui.Get());
    if (!myTeam)
        return;
    const Vendor* store = Vendor::Instance();
    myPlayerData = store != nullptr ? store->myPlayerData : nullptr;
    // Points inside myPlayerData, so the two are always replaced together. Each link in this chain
    // may be null, and the next one then becomes null as well.
    campaign = myPlayerData ? &myPlayerData->campaign : nullptr;
    season = campaign != nullptr ? campaign->CurrentSeason() : nullptr;
    if (!uiListSeason) {
        if (Engine::GameObject* list = InTabs(LeaguePath))
            uiListSeason = list->GetComponent<UIList>();
    }
    if (!uiTeamMenu && startUI) {
        if (Engine::Transform* editor = startUI->transform->Find("Team"))
            uiTeamMenu = editor->gameObject->GetComponent<UITeamMenu>();
    }
    UpdateLabels();
    // The visible tab rebuilds for the team just taken.
    if (GameUI* container = tabs.Get()) {
        // On the first showing no tab may be current yet, in which case the container's default
        // one is opened.
        const std::string current = container->GetCurrentPrimaryMenu().empty()
                                        ? container->defaultMenu
                                        : container->GetCurrentPrimaryMenu();
        if (!current.empty())
            container->ShowMenuImmediate(current, true);
    }
}

void UIMyTeamMenu::ShowMyTeam() {
    if (GameUI* container = tabs.Get())
        container->ShowDefault();
}

void UIMyTeamMenu::ShowFinancesTab(bool showSponsors) {
    StartRoutine(FinancesTabRoutine(showSponsors));
}

// The finances tab opens one frame after the call, and the sponsors half a second after that. The
// handles are read again after each wait, because the UI may have gone in the meantime.
Engine::Routine UIMyTeamMenu::FinancesTabRoutine(bool showSponsors) {
    co_await Engine::NextFrame{};
    if (GameUI* container = tabs.Get()) {
        container->HideAllMenusImmediate();
        container->ShowMenu("Finances");
    }
    co_await Engine::WaitForSeconds{0.5f};
    if (!showSponsors)
        co_return;
    // Sponsors are opened in two places: as a page within the finances report and as a menu of the
    // start UI.
    if (auto* finances = ScreenChildren::Get<GameUI>(*gameObject, FinancesPath))
        finances->ShowMenuImmediate("Sponsors");
    if (GameUI* start = startUI.Get())
        start->ShowMenu("Sponsors");
}

// Keeps the team already held if there is no career or it has no team. The open tab is not
// rebuilt, so its figures stay as they were until it is shown again.
void UIMyTeamMenu::Refresh() {
    // A booking made elsewhere lands on the career team; read it anew.
    if (const Kelm::Campaign* career = Kelm::Campaign::Instance()) {
        if (auto team = career->team())
            myTeam = team;
    }
    UpdateLabels();
}

void UIMyTeamMenu::ShowEditMyTeamClick() {
    if (ui)
        ui->Click();
    // The editor is looked up in OnShowMenuMyTeam; until it is found, a click makes its sound and
    // does nothing more.
    if (UITeamMenu* editor = uiTeamMenu.Get(); editor != nullptr && myTeam)
        editor->ShowTeam(myTeam, "MyTeam", false);
}

// --- Header -------------------------------------------------------------------------

void UIMyTeamMenu::UpdateLabels() {
    if (!myTeam)
        return;
    ScreenChildren::SetText(*gameObject, TitlePath, myTeam->name);
    ScreenChildren::SetText(*gameObject, RankPath, Vendor::GetRankingName(myTeam->Ranking()));
    ScreenChildren::SetText(*gameObject, PayDayPath, PayDayText(*myTeam));
    UpdateKredosLabel();
    UpdateSeasonPointsLabel();
}

void UIMyTeamMenu::UpdateKredosLabel() {
    if (!myTeam)
        return;
    ScreenChildren::SetText(*gameObject, KredosPath, N0(myTeam->kredos));
    // The colour is set on each update, not just for debts, so the label turns white again once
    // the balance is back at zero or above.
    ScreenChildren::SetTextColor(*gameObject, KredosPath, myTeam->kredos < 0 ? Red : White);
}

void UIMyTeamMenu::UpdateSeasonPointsLabel() {
    if (myTeam)
        ScreenChildren::SetText(*gameObject, SeasonPointsPath, N0(myTeam->seasonPoints));
}

std::string UIMyTeamMenu::PayDayText(const Kelm::Team& team) {
    const float seconds = static_cast<float>(team.TimeUntilNextPayDate().TotalSeconds());
    return "Next pay date: " + team.NextPayDate().ToString("d") + " (in " +
           Vendor::GetNaturalTimeString(seconds) + ")";
}

// --- Season -------------------------------------------------------------------------

void UIMyTeamMenu::OnShowMenuSeason() {
    if (!myTeam)
        return;  // the page has not been shown for a team yet
    // A campaign whose currentChallenge is still 0 counts as having no season to show, even if a
    // season object exists.
    if (!season || campaign == nullptr || campaign->currentChallenge == 0) {
        StartRoutine(ShowNoSeasonMenu());
        return;
    }
    GameUI* container = tabs.Get();
    if (container == nullptr)
        return;
    const std::string slider = SliderPath;
    ScreenChildren::SetText(*container->gameObject, slider + "/Label",
                            "Season " + std::to_string(season->Number));
    ScreenChildren::SetText(*container->gameObject, slider + "/Points", N0(myTeam->seasonPoints));
    if (Engine::GameObject* bar = InTabs(slider))
        GameUI::UpdateRankingSlider(*bar, static_cast<float>(myTeam->seasonPoints));
    BuildSeasonLeagueList();
}

// Waits a frame so that the tabs are not switched from inside the handler that is still showing
// the Season tab.
Engine::Routine UIMyTeamMenu::ShowNoSeasonMenu() {
    co_await Engine::NextFrame{};
    GameUI* container = tabs.Get();
    // The player may have moved to another tab during the frame.
    if (container == nullptr || container->GetCurrentPrimaryMenu() != "Season")
        co_return;
    container->HideAllMenusImmediate();
    container->ShowMenuImmediate("NoSeason");
}

std::string UIMyTeamMenu::LeaguePosition(const Kelm::Team& team, int position) {
    // Positions arrive counted from zero, so position 0 with 12 points gives "1". A team without
    // points gets "-" wherever it stands in the order.
    return team.seasonPoints <= 0 ? "-" : std::to_string(position + 1);
}

void UIMyTeamMenu::BuildSeasonLeagueList() {
    UIList* list = uiListSeason.Get();
    const Vendor* store = Vendor::Instance();
    if (list == nullptr || store == nullptr)
        return;
    // Cleared before the rebuild, so a row from the previous list cannot be scrolled to if the
    // team is not in the new one.
    myTeamRow = {};
    const Engine::Handle<UIMyTeamMenu> self = SelfAs<UIMyTeamMenu>();
    list->Build<std::shared_ptr<Kelm::Team>>(
        store->TeamsOrderedPoints(),
        [self](const std::shared_ptr<Kelm::Team>& team) {
            UIMyTeamMenu* screen = self.Get();
            if (screen == nullptr)
                return;
            if (screen->ui)
                screen->ui->Click();
            Kelm::UIService::ShowTeamCard(team, "MyTeam");
        },
        [self](const std::shared_ptr<Kelm::Team>& team, Engine::GameObject& row, int position) {
            if (UIMyTeamMenu* screen = self.Get())
                screen->DecorateLeagueRow(*team, row, position);
        });
    // Relies on Build having decorated the rows by now, since DecorateLeagueRow is what records
    // the own team's row.
    if (Engine::GameObject* row = myTeamRow.Get())
        list->ScrollTo(*row);
}

void UIMyTeamMenu::DecorateLeagueRow(const Kelm::Team& team, Engine::GameObject& row,
                                     int position) {
    using TableRows::ComponentAt;
    // Comes first because the gold background of the leader is written over the row afterwards.
    TableRows::StripeRow(row, position);
    if (auto* flag = ComponentAt<Engine::Image>(row, "Flag"))
        GameUI::UpdateFlag(*flag, team.country());
    if (Engine::Transform* mask = row.transform.Find("JerseysMask"))
        GameUI::DecorateClothingMask(*mask->gameObject, &team);
    // Teams are matched by id, so another object for the same team is still recognised. The blue
    // goes on the position box and the gold on the row itself, so a leading own team shows both.
    if (myTeam && team.id == myTeam->id) {
        if (auto* box = ComponentAt<Engine::Image>(row, "PositionBox"))
            box->color = Blue;
        myTeamRow = row.Self();
    }
    if (position == 0) {
        if (auto* background = row.GetComponent<Engine::Image>().Get())
            background->color = Gold;
    }
    TableRows::SetTextAt(row, "Pos", LeaguePosition(team, position));
    TableRows::SetTextAt(row, "Team Name", team.name);
    TableRows::SetTextAt(row, "Points", N0(team.seasonPoints));
}

// --- Stats --------------------------------------------------------------------------

std::string UIMyTeamMenu::DistanceText(float kilometres, float metres) {
    // Puts the distance and the climb on two lines: 120 and 900 give "120km" above "900m".
    return N0(kilometres) + "km\n" + N0(metres) + "m";
}

std::string UIMyTeamMenu::StaffScoreText(float normalized) {
    // Floored before formatting, so a share is never rounded up: 0.879 shows as 87%, and 100%
    // appears just for a full score.
    return N0(std::floor(static_cast<double>(normalized) * 100.0)) + "%";
}

void UIMyTeamMenu::OnShowMenuStats() {
    GameUI* container = tabs.Get();
    if (!myTeam || container == nullptr)
        return;
    const std::string stats = std::string(StatsPath) + "/";
    const Engine::GameObject& root = *container->gameObject;
    ScreenChildren::SetText(root, stats + "SeasonPoints/Points", N0(myTeam->seasonPoints));
    ScreenChildren::SetText(root, stats + "Victories/Victories", N0(myTeam->WinsSeason()));
    ScreenChildren::SetText(root, stats + "StaffScore/Score",
                            StaffScoreText(myTeam->StaffScoreNormalized()));
    // The figures above come from the team and are shown without a campaign; time and distance
    // then keep their previous text.
    if (campaign == nullptr)
        return;
    ScreenChildren::SetText(root, stats + "Time/Time",
                            Vendor::GetHashedTimeString(campaign->seasonTime));
    ScreenChildren::SetText(root, stats + "Distance/DistElev",
                            DistanceText(campaign->seasonDistance, campaign->seasonElevation));
}

TAVRIN_REGISTER_COMPONENT(UIMyTeamMenu);
TAVRIN_SCREEN_CONTRACT(UIMyTeamMenu);
