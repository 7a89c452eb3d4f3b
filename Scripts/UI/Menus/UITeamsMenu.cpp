/*
 * Turns the store's teams into table rows and opens a team's card or a new draft from them.
 * OnBuildTable takes a filtered, sorted list from Listed and gives it to the UIList with two
 * callbacks, DecorateRow to fill a row and TapRow to answer a tap. A tap leaves the team's name in
 * autoScrollToTeam, which a later build uses to scroll back to that row. The entry points call
 * LookUp first, so they do not rely on an earlier one having filled the handles.
 */
#include "Scripts/UI/Menus/UITeamsMenu.h"

#include <algorithm>
#include <functional>
#include <map>

#include "Scripts/Content/Campaign.h"
#include "Scripts/Core/Vendor.h"
#include "Scripts/UI/Menus/StartScreenLinks.h"
#include "Scripts/UI/Menus/UITeamMenu.h"
#include "Scripts/UI/TableRows.h"
#include "Scripts/UI/UIList.h"
#include "Scripts/UI/UIService.h"
#include "Scripts/UI/UITable.h"

using Kelm::Team;
using TableRows::ComponentAt;

namespace {

constexpr const char* RowTexts[] = {"Team Name", "Ranking", "Riders", "Country/CountryName"};

}  // namespace

void UITeamsMenu::Reflect(Engine::TypeBuilder<UITeamsMenu>& t) {
    t.Message("OnShowMenuTeams", &UITeamsMenu::OnShowMenuTeams)
        .Message("OnBuildTable", &UITeamsMenu::OnBuildTable)
        .Message("CreateNewTeamTap", &UITeamsMenu::CreateNewTeamTap);
}

std::vector<ScreenPath> UITeamsMenu::RequiredPaths(const UITeamsMenu& screen) {
    std::vector<ScreenPath> paths{Requires<UITable>(TablePath), Requires<UIList>(ListPath)};
    const auto* list = ComponentAt<UIList>(*screen.gameObject, ListPath);
    // The row's own paths can be checked only through the list's template; without a list or a
    // template, just the table and the list are required.
    if (const Engine::GameObject* row = list != nullptr ? list->listItemTemplate.Get() : nullptr) {
        paths.push_back(Requires<Engine::Image>("", row));
        paths.push_back(Requires<Engine::Button>("", row));
        for (const char* text : RowTexts)
            paths.push_back(Requires<Engine::Text>(text, row));
        paths.push_back(Requires<Engine::Image>("Country/Flag", row));
        paths.push_back(Requires<Engine::CanvasGroup>("JerseysMask", row));
        paths.push_back(Requires<Engine::CanvasGroup>(CareerMarkPath, row));
    }
    return paths;
}

void UITeamsMenu::Awake() {
    LookUp();
}

void UITeamsMenu::LookUp() {
    StartScreenLinks::Fill(vendor, nullptr, startUI, ui);
    // The editor is searched for only while its handle is empty, and a failed search is repeated
    // at the next LookUp.
    if (GameUI* start = startUI.Get(); start != nullptr && !uiTeamMenu) {
        if (Engine::GameObject* editor = start->GetMenu("Team"))
            uiTeamMenu = editor->GetComponent<UITeamMenu>();
    }
}

void UITeamsMenu::OnShowMenuTeams() {
    LookUp();
    if (auto* table = ComponentAt<UITable>(*gameObject, TablePath))
        table->SortBy("teamName", TableSortMode::Unspecified);
}

// Works on a copy of the shared pointers, so sorting never reorders the store. Null entries are
// dropped here, which lets the comparators below dereference without checks.
std::vector<UITeamsMenu::TeamPtr> UITeamsMenu::Listed(const Vendor& store,
                                                      const TableBuildInfo& info) {
    std::vector<TeamPtr> teams;
    for (const auto& [id, team] : store.teams) {
        if (team && team->created && !team->disabled)
            teams.push_back(team);
    }
    // Counted once per build: a count walks every rider of the store.
    std::map<const Team*, int> riderCounts;
    std::function<bool(const TeamPtr&, const TeamPtr&)> before;
    if (info.sortBy == "teamName") {
        before = [](const TeamPtr& a, const TeamPtr& b) {
            return TableRows::CompareText(a->name, b->name) < 0;
        };
    } else if (info.sortBy == "country") {
        before = [](const TeamPtr& a, const TeamPtr& b) {
            return TableRows::CompareText(a->country().name, b->country().name) < 0;
        };
    } else if (info.sortBy == "riders") {
        for (const TeamPtr& team : teams)
            riderCounts[team.get()] = store.GetRiderCount(team);
        // Capturing the map by reference is sound because the comparator is used only inside this
        // call. Every listed team was counted just above, so the lookups find existing entries.
        before = [&riderCounts](const TeamPtr& a, const TeamPtr& b) {
            return riderCounts[a.get()] < riderCounts[b.get()];
        };
    } else if (info.sortBy == "ranking") {
        // Compares the numeric order of the ranking values, not the ranking names shown in the
        // row.
        before = [](const TeamPtr& a, const TeamPtr& b) {
            return static_cast<int>(a->Ranking()) < static_cast<int>(b->Ranking());
        };
    } else {
        // Leaving here also keeps the sort from calling an empty std::function, which would throw.
        return teams;
    }
    const bool ascending = info.ascending;
    std::sort(teams.begin(), teams.end(), [&](const TeamPtr& a, const TeamPtr& b) {
        // Descending order swaps the arguments instead of negating the result. With two teams of 5
        // riders each, before(b, a) is false both ways, as std::sort requires for equal items; a
        // negation would be true both ways and break its ordering rule. Equal teams may come out
        // in any order.
        return ascending ? before(a, b) : before(b, a);
    });
    return teams;
}

void UITeamsMenu::OnBuildTable(const TableBuildInfo& info) {
    LookUp();
    const Vendor* store = vendor.Get();
    auto* list = ComponentAt<UIList>(*gameObject, ListPath);
    if (store == nullptr || list == nullptr) {
        Engine::Log::Error("Teams table {} has no store or no list at {}", transform->Path(),
                           ListPath);
        return;
    }
    // The callbacks hold a handle instead of this, so a call arriving after the screen is gone
    // does nothing.
    const Engine::Handle<UITeamsMenu> self = SelfAs<UITeamsMenu>();
    list->Build<TeamPtr>(
        Listed(*store, info),
        [self](const TeamPtr& team) {
            if (UITeamsMenu* screen = self.Get())
                screen->TapRow(team);
        },
        [self](const TeamPtr& team, Engine::GameObject& row, int position) {
            if (UITeamsMenu* screen = self.Get())
                screen->DecorateRow(team, row, position);
        });
}

void UITeamsMenu::DecorateRow(const TeamPtr& team, Engine::GameObject& row, int position) {
    TableRows::StripeRow(row, position);
    if (Engine::Transform* mask = row.transform.Find("JerseysMask"))
        GameUI::DecorateClothingMask(*mask->gameObject, team.get());
    const Kelm::Campaign* campaign = Kelm::Campaign::Instance();
    // Compares the shared pointers, so the mark goes to the very record the campaign holds and not
    // to another team with an equal name. Without a campaign no row is marked.
    const bool isCareerTeam = campaign != nullptr && campaign->team() == team;
    if (auto* mark = ComponentAt<Engine::CanvasGroup>(row, CareerMarkPath))
        GameUI::ToggleCanvasGroup(*mark, isCareerTeam, 0.0f);
    const Kelm::Country country = team->country();
    TableRows::SetTextAt(row, "Team Name", team->name);
    TableRows::SetTextAt(row, "Ranking", Vendor::GetRankingName(team->Ranking()));
    if (const Vendor* store = vendor.Get())
        TableRows::SetTextAt(row, "Riders", std::to_string(store->GetRiderCount(team)));
    TableRows::SetTextAt(row, "Country/CountryName", country.name);
    if (auto* flag = ComponentAt<Engine::Image>(row, "Country/Flag"))
        GameUI::UpdateFlag(*flag, country);
    // The match is by name, and clearing it at once means that later builds do not jump again and
    // that only the first of several equal names is used. If no row matches, the name waits for a
    // later build.
    if (!autoScrollToTeam.empty() && autoScrollToTeam == team->name) {
        if (auto* list = ComponentAt<UIList>(*gameObject, ListPath))
            list->ScrollTo(row);
        autoScrollToTeam.clear();
    }
    if (const auto* table = ComponentAt<UITable>(*gameObject, TablePath))
        table->FormatRow(row);
}

void UITeamsMenu::TapRow(const TeamPtr& team) {
    LookUp();
    if (GameUI* global = ui.Get())
        global->Click();
    autoScrollToTeam = team->name;
    Kelm::UIService::ShowTeamCard(team, "");
}

void UITeamsMenu::CreateNewTeamTap() {
    LookUp();
    if (GameUI* global = ui.Get())
        global->Click();
    Vendor* store = vendor.Get();
    UITeamMenu* editor = uiTeamMenu.Get();
    // Both are checked before NewTeam is called, so no draft is made when there is no editor to
    // show it.
    if (store == nullptr || editor == nullptr) {
        Engine::Log::Warning("Teams table: no store or team editor to open a new team in");
        return;
    }
    // A draft: the store lists it only once the editor has saved it.
    editor->ShowTeam(store->NewTeam(), "", false);
}

TAVRIN_REGISTER_COMPONENT(UITeamsMenu);
TAVRIN_SCREEN_CONTRACT(UITeamsMenu);
