/*
 * Lists the stored races in a table and opens one in the race editor. Showing the screen asks the
 * table to sort by name; OnBuildTable then takes whatever sort it is handed, has Rows filter and
 * order the races, and gives the list one callback for taps and one for filling rows. A tap leaves
 * the race's name in autoScrollToRace, which the next build uses to scroll back to that row.
 * LookUp fills the handles to the store and the interfaces and runs before they are used in the
 * tap and build handlers.
 */
#include "Scripts/UI/Menus/UIRacesMenu.h"

#include "Scripts/Content/Map.h"
#include "Scripts/Core/Vendor.h"
#include "Scripts/UI/GameUI.h"
#include "Scripts/UI/Menus/RaceScreens.h"
#include "Scripts/UI/Menus/StartScreenLinks.h"
#include "Scripts/UI/Menus/UIRaceMenu.h"
#include "Scripts/UI/TableRows.h"
#include "Scripts/UI/TableSortMode.h"
#include "Scripts/UI/UIList.h"
#include "Scripts/UI/UITable.h"

using Kelm::Race;
using TableRows::CompareText;

namespace {

// Gives the word the Type column is sorted by, which is not the label shown: DecorateRow takes
// that from Vendor::GetRaceTypeName. OneDayRace leaves the switch for the final return, so a value
// outside the enum gets a result too.
std::string TypeMemberName(Kelm::RaceTypes type) {
    switch (type) {
        case Kelm::RaceTypes::Stage:
            return "Stage";
        case Kelm::RaceTypes::StageRace:
            return "StageRace";
        case Kelm::RaceTypes::OneDayRace:
            break;
    }
    return "OneDayRace";
}

// A race without a map sorts under an empty name.
std::string MapName(const Race& race) {
    const std::shared_ptr<Kelm::Map> map = race.map();
    return map ? map->name : std::string();
}

using Compare = int (*)(const Race&, const Race&);
// Picks the comparison for a column key. The lambdas capture nothing, which is what lets them
// convert to the plain function pointer Compare. An unknown key gives nullptr, which goes on to
// RaceScreens::SortRows as it is.
Compare ComparisonFor(const std::string& sortBy) {
    if (sortBy == "name")
        return [](const Race& a, const Race& b) { return CompareText(a.name, b.name); };
    if (sortBy == "type")
        return [](const Race& a, const Race& b) {
            return CompareText(TypeMemberName(a.type), TypeMemberName(b.type));
        };
    if (sortBy == "map")
        return [](const Race& a, const Race& b) { return CompareText(MapName(a), MapName(b)); };
    if (sortBy == "date")
        return [](const Race& a, const Race& b) {
            return RaceScreens::Sign(a.StartDate(), b.StartDate());
        };
    return nullptr;
}

}  // namespace

void UIRacesMenu::Reflect(Engine::TypeBuilder<UIRacesMenu>& t) {
    t.Message("OnShowMenuRaces", &UIRacesMenu::OnShowMenuRaces)
        .Message("OnBuildTable", &UIRacesMenu::OnBuildTable)
        .Message("CreateNewRaceTap", &UIRacesMenu::CreateNewRaceTap)
        .Message("BackTap", &UIRacesMenu::BackTap);
}

std::vector<ScreenPath> UIRacesMenu::RequiredPaths(const UIRacesMenu&) {
    return {Requires<UITable>(TablePath), Requires<UIList>(ListPath),
            Requires<Engine::Button>("Panel/ButtonNew")};
}

void UIRacesMenu::LookUp() {
    StartScreenLinks::Fill(vendor, nullptr, startUI, ui);
}

void UIRacesMenu::BackTap() {
    LookUp();
    if (GameUI* start = startUI.Get())
        start->ShowMenuTap("Dashboard");
}

void UIRacesMenu::OnShowMenuRaces() {
    if (auto* table = TableRows::ComponentAt<UITable>(*gameObject, TablePath))
        table->SortBy("name", TableSortMode::Unspecified);
}

std::vector<UIRacesMenu::RacePtr> UIRacesMenu::Rows(const TableBuildInfo& info) const {
    std::vector<RacePtr> races;
    if (const Vendor* store = vendor.Get()) {
        // The store may hold empty entries, so the pointer is tested before the flags are read.
        for (const auto& [id, race] : store->races) {
            if (race && race->created && !race->disabled && !race->hideFromCalendar)
                races.push_back(race);
        }
    }
    RaceScreens::SortRows(races, info, ComparisonFor(info.sortBy));
    return races;
}

void UIRacesMenu::OnBuildTable(const TableBuildInfo& info) {
    LookUp();
    UIList* list = TableRows::ComponentAt<UIList>(*gameObject, ListPath);
    if (list == nullptr)
        return;
    // The callbacks stay with the list after this call returns, so they hold a handle and look the
    // screen up again each time instead of keeping a raw pointer.
    const Engine::Handle<UIRacesMenu> self = SelfAs<UIRacesMenu>();
    list->Build<RacePtr>(
        Rows(info),
        [self](const RacePtr& race) {
            if (UIRacesMenu* screen = self.Get()) {
                if (GameUI* global = screen->ui.Get())
                    global->Click();
                // Set before the editor opens, so that the next build of the table finds it.
                screen->autoScrollToRace = race->name;
                screen->Open(race);
            }
        },
        [self](const RacePtr& race, Engine::GameObject& row, int position) {
            if (UIRacesMenu* screen = self.Get())
                screen->DecorateRow(race, row, position);
        });
}

void UIRacesMenu::DecorateRow(const RacePtr& race, Engine::GameObject& row, int position) {
    TableRows::StripeRow(row, position);
    TableRows::SetTextAt(row, "Name", race->name);
    TableRows::SetTextAt(row, "Type", Vendor::GetRaceTypeName(race->type));
    const Vendor* store = vendor.Get();
    // A stage race shows its length, such as "5 stages", where other races show the name of their
    // map.
    TableRows::SetTextAt(row, "Map",
                         race->IsStageRace() ? std::to_string(race->StageCount()) + " stages"
                         : store != nullptr  ? store->GetRaceMapName(*race)
                                             : std::string());
    TableRows::SetTextAt(row, "Date", RaceScreens::ShortDateTime(race->StartDate()));
    if (!autoScrollToRace.empty() && autoScrollToRace == race->name) {
        if (UIList* list = TableRows::ComponentAt<UIList>(*gameObject, ListPath))
            list->ScrollTo(row);
        // Cleared at the first match, so of two races sharing a name only the row built first is
        // scrolled to, and later builds leave the scroll position alone.
        autoScrollToRace.clear();
    }
    if (const auto* table = TableRows::ComponentAt<UITable>(*gameObject, TablePath))
        table->FormatRow(row);
}

void UIRacesMenu::Open(const RacePtr& race) {
    if (UIRaceMenu* editor = UIRaceMenu::Instance())
        editor->ShowRace(*race, MenuName, "");
}

void UIRacesMenu::CreateNewRaceTap() {
    LookUp();
    if (GameUI* global = ui.Get())
        global->Click();
    if (Vendor* store = vendor.Get())
        Open(store->NewRace());
}

TAVRIN_REGISTER_COMPONENT(UIRacesMenu);
TAVRIN_SCREEN_CONTRACT(UIRacesMenu);
