/*
 * Shows the stages of a race as a sortable table and turns taps into visits to the stage editor.
 * OnShowMenuStages takes the race from the race editor and sets the sort; OnBuildTable has Order
 * work out a sequence of positions and hands it to the list, which calls back to fill and tap the
 * rows. What travels through the list is a stage's position in race->stages, not its row on the
 * screen, so sorting does not change which stage a tap opens. The race is shared with the editors,
 * not copied here.
 */
#include "Scripts/UI/Menus/UIStagesMenu.h"

#include <algorithm>

#include "Scripts/Content/Route.h"
#include "Scripts/Core/Vendor.h"
#include "Scripts/UI/GameUI.h"
#include "Scripts/UI/Menus/RaceScreens.h"
#include "Scripts/UI/Menus/StartScreenLinks.h"
#include "Scripts/UI/Menus/UIRaceMenu.h"
#include "Scripts/UI/Menus/UIStageEditMenu.h"
#include "Scripts/UI/TableRows.h"
#include "Scripts/UI/TableSortMode.h"
#include "Scripts/UI/UIList.h"
#include "Scripts/UI/UIService.h"
#include "Scripts/UI/UITable.h"
#include "engine/Services/NumberFormat.h"
#include "engine/UI/UI.h"

using Kelm::RaceStage;
using RaceScreens::Sign;
using TableRows::CompareText;

namespace {

// Sort key for "length": one lap of the route, without the stage's laps. A stage with no route
// counts as 0 and so comes before longer ones in ascending order.
float OneLapKm(const RaceStage& stage) {
    const std::shared_ptr<Kelm::Route> route = stage.route();
    return route ? route->LengthKm() : 0.0f;
}

float OneLapM(const RaceStage& stage) {
    const std::shared_ptr<Kelm::Route> route = stage.route();
    return route ? route->ElevationM() : 0.0f;
}

using Compare = int (*)(const RaceStage&, const RaceStage&);
// Picks a three-way comparison (negative, zero or positive) for a column key. The lambdas capture
// nothing, which is what lets them convert to the plain function pointer. An unknown key gives
// nullptr, which Order takes as "leave the stages as they are".
Compare ComparisonFor(const std::string& sortBy) {
    if (sortBy == "stage")
        return [](const RaceStage& a, const RaceStage& b) {
            return Sign(a.StageNumber(), b.StageNumber());
        };
    if (sortBy == "route")
        return
            [](const RaceStage& a, const RaceStage& b) { return CompareText(a.Name(), b.Name()); };
    if (sortBy == "format")
        return [](const RaceStage& a, const RaceStage& b) {
            // Formats are ordered by their displayed names, not by the value stored in the stage.
            return CompareText(Vendor::GetRaceFormatName(a.format),
                               Vendor::GetRaceFormatName(b.format));
        };
    if (sortBy == "length")
        return
            [](const RaceStage& a, const RaceStage& b) { return Sign(OneLapKm(a), OneLapKm(b)); };
    if (sortBy == "elevation")
        return [](const RaceStage& a, const RaceStage& b) { return Sign(OneLapM(a), OneLapM(b)); };
    return nullptr;
}

}  // namespace

void UIStagesMenu::Reflect(Engine::TypeBuilder<UIStagesMenu>& t) {
    t.Message("OnShowMenuStages", &UIStagesMenu::OnShowMenuStages)
        .Message("OnBuildTable", &UIStagesMenu::OnBuildTable)
        .Message("CreateNewStageTap", &UIStagesMenu::CreateNewStageTap);
}

std::vector<ScreenPath> UIStagesMenu::RequiredPaths(const UIStagesMenu&) {
    return {Requires<Engine::Text>(TitlePath), Requires<UITable>(TablePath),
            Requires<UIList>(ListPath), Requires<Engine::Button>("ButtonNewStage")};
}

// Called at the start of the entry points, since the two editors may not be there yet on an
// earlier call. The editor handles already filled are left alone.
void UIStagesMenu::LookUp() {
    StartScreenLinks::Fill(vendor, nullptr, startUI, ui);
    if (!uiRaceMenu) {
        if (UIRaceMenu* editor = UIRaceMenu::Instance())
            uiRaceMenu = editor->SelfAs<UIRaceMenu>();
    }
    if (!uiStageEditMenu) {
        if (GameUI* start = startUI.Get()) {
            if (Engine::GameObject* menu = start->GetMenu(UIStageEditMenu::MenuName))
                uiStageEditMenu = menu->GetComponent<UIStageEditMenu>();
        }
    }
}

void UIStagesMenu::OnShowMenuStages() {
    LookUp();
    const UIRaceMenu* editor = uiRaceMenu.Get();
    // Without a race editor the race becomes null, which also drops one kept from an earlier
    // visit; the title then reads "Stages (0)".
    race = editor != nullptr ? editor->race : nullptr;
    TableRows::SetTextAt(*gameObject, TitlePath,
                         "Stages (" + std::to_string(race ? race->StageCount() : 0) + ")");
    if (auto* table = TableRows::ComponentAt<UITable>(*gameObject, TablePath))
        table->SortBy("stage", TableSortMode::Unspecified);
}

// Sorts positions and leaves the race untouched. With lengths 12, 5 and 12 km, sorting by length
// gives 1, 0, 2 ascending and 0, 2, 1 descending: equal stages keep their stored order both ways.
std::vector<std::size_t> UIStagesMenu::Order(const Kelm::Race& race, const TableBuildInfo& info) {
    const std::vector<RaceStage>& stages = race.Stages();
    std::vector<std::size_t> order(stages.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    const Compare compare = ComparisonFor(info.sortBy);
    if (compare == nullptr)
        return order;
    const bool ascending = info.ascending;
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        // Descending swaps the arguments instead of negating the result. Negating "less than"
        // would make two equal stages each come before the other, which std::stable_sort does not
        // allow.
        return ascending ? compare(stages[a], stages[b]) < 0 : compare(stages[b], stages[a]) < 0;
    });
    return order;
}

void UIStagesMenu::OnBuildTable(const TableBuildInfo& info) {
    LookUp();
    UIList* list = TableRows::ComponentAt<UIList>(*gameObject, ListPath);
    if (list == nullptr)
        return;
    // With no race the list is still built, from an empty order, rather than left as it was.
    const std::vector<std::size_t> order = race ? Order(*race, info) : std::vector<std::size_t>{};
    // Taps come after this method has returned, so the callbacks hold a handle and look the screen
    // up again when they run.
    const Engine::Handle<UIStagesMenu> self = SelfAs<UIStagesMenu>();
    list->Build<std::size_t>(
        order,
        [self](const std::size_t& index) {
            if (UIStagesMenu* screen = self.Get())
                screen->Tap(index);
        },
        [self](const std::size_t& index, Engine::GameObject& row, int position) {
            if (UIStagesMenu* screen = self.Get())
                screen->DecorateRow(index, row, position);
        });
}

// index selects the stage, position is the row's place in the table and serves the striping. race
// is used without a test because OnBuildTable passes no positions when it is null.
void UIStagesMenu::DecorateRow(std::size_t index, Engine::GameObject& row, int position) {
    const RaceStage& stage = race->Stages().at(index);
    TableRows::StripeRow(row, position);
    TableRows::SetTextAt(row, "#", std::to_string(stage.StageNumber()));
    TableRows::SetTextAt(row, "Route", stage.Name());
    TableRows::SetTextAt(row, "Fmt", Vendor::GetRaceFormatNameShort(stage.format));
    // ToRace may give null; distance and elevation then show as 0.
    const std::shared_ptr<Kelm::Race> asRace = stage.ToRace();
    TableRows::SetTextAt(
        row, "Dist", Engine::NumberFormat::Format(asRace ? asRace->LengthKm() : 0.0f, "N0") + "km");
    TableRows::SetTextAt(
        row, "Elev",
        Engine::NumberFormat::Format(asRace ? asRace->ElevationM() : 0.0f, "N0") + "m");
    TableRows::SetTextAt(row, "Date", RaceScreens::ShortDateTime(stage.date));
    if (stage.HasEnded()) {
        auto group = row.GetComponent<Engine::CanvasGroup>();
        if (!group)
            group = row.AddComponent<Engine::CanvasGroup>();
        group->alpha = 0.25f;
    }
    if (const auto* table = TableRows::ComponentAt<UITable>(*gameObject, TablePath))
        table->FormatRow(row);
}

void UIStagesMenu::Tap(std::size_t index) {
    LookUp();
    GameUI* global = ui.Get();
    if (global != nullptr)
        global->Click();
    // The rows can be older than the race. If a third stage was removed since the build, its row
    // still carries 2 while the size is now 2, and the tap is dropped.
    if (!race || index >= race->stages.size())
        return;
    const RaceStage& stage = race->Stages().at(index);
    if (stage.HasEnded()) {
        if (global == nullptr)
            return;
        // The result is fetched now and captured by value, so the answer to the dialog does not
        // depend on this screen or on the stage keeping its position.
        const std::shared_ptr<Kelm::RaceResult> result = stage.Results();
        global->Confirm("This stage has ended. Do you want to see the race result?", [result] {
            Kelm::UIService::ShowRaceResult(result, ResultsModeResult, "Race");
        });
        return;
    }
    if (UIStageEditMenu* editor = uiStageEditMenu.Get())
        editor->ShowStage(static_cast<int>(index), race);
}

void UIStagesMenu::CreateNewStageTap() {
    LookUp();
    if (GameUI* global = ui.Get())
        global->Click();
    if (!race)
        return;
    // The new stage is prepared from the race's latest date and passed by value; the race itself
    // is not changed here.
    if (UIStageEditMenu* editor = uiStageEditMenu.Get())
        editor->ShowNewStage(Vendor::NewRaceStage(race->GetLatestDate()), race);
}

TAVRIN_REGISTER_COMPONENT(UIStagesMenu);
TAVRIN_SCREEN_CONTRACT(UIStagesMenu);
