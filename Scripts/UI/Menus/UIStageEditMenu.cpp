/*
 * Edits one stage of a race: format, date, map, route and laps. ShowStage picks an existing stage
 * by index and ShowNewStage a draft, and Stage() hides the difference from the rest of the code.
 * Picked maps, picked routes and lap changes go straight into that stage, while format and date
 * are read from the controls in SaveStageTap. Saving adds a draft to the race or sorts the race's
 * stages again, and deleting asks first. Both end in Close, which hides the menu and refreshes the
 * stages table.
 */
#include "Scripts/UI/Menus/UIStageEditMenu.h"

#include <algorithm>

#include "Scripts/Content/Map.h"
#include "Scripts/Content/Route.h"
#include "Scripts/Core/UIAssets.h"
#include "Scripts/Core/Vendor.h"
#include "Scripts/UI/DropdownText.h"
#include "Scripts/UI/GameUI.h"
#include "Scripts/UI/Menus/RaceScreens.h"
#include "Scripts/UI/Menus/StartScreenLinks.h"
#include "Scripts/UI/Menus/UIRaceMenu.h"
#include "Scripts/UI/Menus/UIStagesMenu.h"
#include "Scripts/UI/ScreenChildren.h"
#include "engine/Services/NumberFormat.h"
#include "engine/UI/UI.h"

using Kelm::RaceFormat;

namespace {

// The two formats that may not use a circuit route. The check guards both ways of choosing a route
// and is made again on saving.
bool IsTimeTrial(RaceFormat format) {
    return format == RaceFormat::IndividualTimeTrial || format == RaceFormat::TeamTimeTrial;
}

}  // namespace

// The names are the contract with buttons and other screens: a method can be renamed freely, but a
// changed string no longer reaches its handler.
void UIStageEditMenu::Reflect(Engine::TypeBuilder<UIStageEditMenu>& t) {
    t.Message("OnShowMenuStage", &UIStageEditMenu::OnShowMenuStage)
        .Message("SaveStageTap", &UIStageEditMenu::SaveStageTap)
        .Message("DeleteStageTap", &UIStageEditMenu::DeleteStageTap)
        .Message("AddLapTap", &UIStageEditMenu::AddLapTap)
        .Message("RemoveLapTap", &UIStageEditMenu::RemoveLapTap)
        .Message("ShowMapPicker", &UIStageEditMenu::ShowMapPicker)
        .Message("ShowRoutePicker", &UIStageEditMenu::ShowRoutePicker)
        .Message("OnMapPicked", &UIStageEditMenu::OnMapPicked)
        .Message("OnRoutePicked", &UIStageEditMenu::OnRoutePicked)
        .Message("OnRouteSelected", &UIStageEditMenu::OnRouteSelected)
        .Message("OnShowRouteEditor", &UIStageEditMenu::OnShowRouteEditor);
}

std::vector<ScreenPath> UIStageEditMenu::RequiredPaths(const UIStageEditMenu&) {
    std::vector<ScreenPath> paths{Requires<Engine::Dropdown>(FormatPath),
                                  Requires<Engine::RawImage>(MapImagePath),
                                  Requires<Engine::CanvasGroup>(LapsPath)};
    for (const char* text :
         {TitlePath, MapNamePath, MapDescriptionPath, MapRoutePath, "Panel/Map/Laps/Laps"})
        paths.push_back(Requires<Engine::Text>(text));
    for (const char* field : {DayPath, MonthPath, HourPath, MinutePath})
        paths.push_back(Requires<Engine::InputField>(field));
    for (const char* button :
         {"Panel/ButtonSave", "Panel/ButtonDelete", "Panel/Map/Button_Map",
          "Panel/Map/Button_Route", "Panel/Map/Laps/AddLap", "Panel/Map/Laps/RemoveLap"})
        paths.push_back(Requires<Engine::Button>(button));
    return paths;
}

void UIStageEditMenu::Awake() {
    LookUp();
}

void UIStageEditMenu::LookUp() {
    StartScreenLinks::Fill(vendor, nullptr, startUI, ui);
    if (!uiStagesMenu) {
        if (GameUI* start = startUI.Get()) {
            // The stages table is a tab inside the race menu, not a menu of its own, so it is
            // reached through that menu's transform.
            if (Engine::GameObject* editor = start->GetMenu(UIRaceMenu::MenuName)) {
                if (Engine::Transform* tab = editor->transform.Find("Panel/Tabs/Stages"))
                    uiStagesMenu = tab->gameObject->GetComponent<UIStagesMenu>();
            }
        }
    }
    // LookUp runs many times, and the empty check keeps the formats from being added again on each
    // call.
    if (auto* formats = ScreenChildren::Get<Engine::Dropdown>(*gameObject, FormatPath);
        formats != nullptr && formats->options.empty())
        formats->AddOptions(Kelm::Race::Formats());
}

void UIStageEditMenu::Notice(const std::string& message) const {
    if (GameUI* global = ui.Get())
        global->Notice(message);
}

void UIStageEditMenu::Click() const {
    if (GameUI* global = ui.Get())
        global->Click();
}

// The stage being edited: the race's own entry for a valid index, otherwise the draft, which also
// covers an index past the end. Callers change the stage through this reference. It should not be
// kept across a sort or removal, after which the same index can mean another stage.
Kelm::RaceStage& UIStageEditMenu::Stage() {
    if (index >= 0 && race && static_cast<std::size_t>(index) < race->stages.size())
        return race->Stages()[static_cast<std::size_t>(index)];
    return newStage;
}

// The number shown to the player, counted from 1: index 2 is stage 3, and a draft for a race with
// three stages is stage 4. Without a race it is 0.
int UIStageEditMenu::StageNumber() const {
    if (!race)
        return 0;
    return index >= 0 ? index + 1 : race->StageCount() + 1;
}

// A race that has no name yet borrows what is typed in the race editor's name field, or gives an
// empty string when there is no editor.
std::string UIStageEditMenu::RaceName() const {
    if (race && !race->name.empty())
        return race->name;
    const UIRaceMenu* editor = UIRaceMenu::Instance();
    return editor != nullptr ? editor->NameInputText() : std::string();
}

// Race and index are set before ShowMenu because filling the screen reads both. LookUp comes first
// so that the start interface is there to show the menu.
void UIStageEditMenu::ShowStage(int stageIndex, std::shared_ptr<Kelm::Race> stageRace) {
    LookUp();
    race = std::move(stageRace);
    index = stageIndex;
    if (GameUI* start = startUI.Get())
        start->ShowMenu(MenuName);
}

void UIStageEditMenu::ShowNewStage(const Kelm::RaceStage& stage,
                                   std::shared_ptr<Kelm::Race> stageRace) {
    // The draft is a copy, so the caller's stage stays untouched. Index -1 then makes Stage()
    // return it.
    newStage = stage;
    ShowStage(-1, std::move(stageRace));
}

void UIStageEditMenu::OnShowMenuStage() {
    LookUp();
    if (!race)
        return;
    Kelm::RaceStage& stage = Stage();
    const Engine::GameObject& root = *gameObject;
    ScreenChildren::SetText(root, TitlePath,
                            RaceName() + " - Stage " + std::to_string(StageNumber()));
    // Pads to two digits, so day 7 appears as 07. The year has no field on this screen.
    const auto two = [](int value) { return Engine::NumberFormat::Format(value, "00"); };
    ScreenChildren::SetInputText(root, DayPath, two(stage.date.Day()));
    ScreenChildren::SetInputText(root, MonthPath, two(stage.date.Month()));
    ScreenChildren::SetInputText(root, HourPath, two(stage.date.Hour()));
    ScreenChildren::SetInputText(root, MinutePath, two(stage.date.Minute()));
    if (auto* formats = ScreenChildren::Get<Engine::Dropdown>(root, FormatPath)) {
        // A format name missing from the dropdown gives a negative index, which max turns into the
        // first entry. It is set without notifying, since this only mirrors the stage.
        formats->SetValueWithoutNotify(
            std::max(0, formats->IndexOf(Vendor::GetRaceFormatName(stage.format))));
        formats->RefreshShownValue();
    }
    UpdateMapAndRoute();
}

void UIStageEditMenu::Refresh() {
    UpdateMapAndRoute();
}

// Looks up map and route afresh from the ids in the stage, so calling it after a change of either
// id is enough to update the screen. With no map found, the name and description are cleared and
// the picture is removed.
void UIStageEditMenu::UpdateMapAndRoute() {
    const Engine::GameObject& root = *gameObject;
    const Kelm::RaceStage& stage = Stage();
    const std::shared_ptr<Kelm::Map> map = Kelm::Race::FindMap(stage.mapId);
    const std::shared_ptr<Kelm::Route> route = Kelm::Race::FindRoute(stage.mapId, stage.routeId);
    ScreenChildren::SetText(root, MapRoutePath, RaceScreens::RouteLine(route.get()));
    ScreenChildren::SetText(root, MapNamePath, map ? map->name : std::string());
    ScreenChildren::SetText(root, MapDescriptionPath, map ? map->description : std::string());
    if (auto* image = ScreenChildren::Get<Engine::RawImage>(root, MapImagePath))
        image->texture = map ? RaceScreens::MapTexture(*map) : nullptr;
    // Laps make sense only on a circuit, so the lap controls are hidden for other routes and when
    // no route is found.
    if (auto* group = ScreenChildren::Get<Engine::CanvasGroup>(root, LapsPath))
        GameUI::ToggleCanvasGroup(*group, route && route->circuit, 0.0f);
    ScreenChildren::SetText(root, "Panel/Map/Laps/Laps", std::to_string(stage.laps));
}

void UIStageEditMenu::AddLapTap() {
    Click();
    // Laps stay between 1 and MaxLaps: at the upper end another tap leaves the number as it is,
    // and RemoveLapTap stops at 1 in the same way.
    Stage().laps = std::min(Stage().laps + 1, MaxLaps);
    Refresh();
}

void UIStageEditMenu::RemoveLapTap() {
    Click();
    Stage().laps = std::max(Stage().laps - 1, 1);
    Refresh();
}

void UIStageEditMenu::ShowMapPicker() {
    LookUp();
    Click();
    if (GameUI* start = startUI.Get())
        start->ShowMapPicker(Kelm::Race::FindMap(Stage().mapId), gameObject);
}

void UIStageEditMenu::ShowRoutePicker() {
    LookUp();
    Click();
    // Routes are looked up within a map, so without one there is nothing to offer, and the player
    // is told to choose a map first.
    if (!Kelm::Race::FindMap(Stage().mapId)) {
        Notice("Please select a map for this stage first");
        return;
    }
    if (GameUI* start = startUI.Get())
        start->ShowRoutePicker(Kelm::Race::FindMap(Stage().mapId), Stage().route(), gameObject,
                               false);
}

void UIStageEditMenu::OnShowRouteEditor() {
    LookUp();
    if (GameUI* start = startUI.Get())
        start->ShowRouteEditor(Kelm::Race::FindMap(Stage().mapId), Stage().route(), gameObject);
}

void UIStageEditMenu::OnMapPicked(const std::shared_ptr<Kelm::Map>& map) {
    if (!map || !race)
        return;
    // A route id is looked up together with its map's id, so changing the map also replaces the
    // route with the new map's default. A map without a default leaves the route id empty.
    Stage().mapId = map->id;
    const std::shared_ptr<Kelm::Route> route = map->GetDefaultRoute();
    Stage().routeId = route ? route->id : std::string();
    Refresh();
}

void UIStageEditMenu::OnRoutePicked(const std::shared_ptr<Kelm::Route>& route) {
    if (!route || !race)
        return;
    // Tests the format stored in the stage. A new choice in the dropdown is not there yet, because
    // the dropdown is read on saving; SaveStageTap therefore repeats the test.
    if (IsTimeTrial(Stage().format) && route->circuit) {
        Notice(Vendor::TTCircuitError);
        return;
    }
    Stage().routeId = route->id;
    Refresh();
}

void UIStageEditMenu::OnRouteSelected(const std::shared_ptr<Kelm::Route>& route) {
    if (!route || !race)
        return;
    if (IsTimeTrial(Stage().format) && route->circuit) {
        Notice(Vendor::TTCircuitError);
        return;
    }
    // Unlike OnRoutePicked, this first brings back the race menu on its Stages tab and then shows
    // the stage editor again. The race menu has to come first so that the stage editor is the last
    // one shown.
    if (GameUI* start = startUI.Get()) {
        start->ShowMenu(UIRaceMenu::MenuName);
        if (UIRaceMenu* editor = UIRaceMenu::Instance())
            editor->ShowTab("Stages");
        start->ShowMenu(MenuName);
    }
    Stage().routeId = route->id;
    Refresh();
}

void UIStageEditMenu::SaveStageTap() {
    LookUp();
    Click();
    if (!race)
        return;
    Kelm::RaceStage& stage = Stage();
    const Engine::GameObject& root = *gameObject;
    std::string format = SelectedText(ScreenChildren::Get<Engine::Dropdown>(root, FormatPath));
    // The dropdown shows names with spaces while UpdateFormat is given them without: "Team Time
    // Trial" becomes "TeamTimeTrial".
    std::erase(format, ' ');
    try {
        // A name it rejects with invalid_argument is logged, and saving carries on to the checks
        // below.
        stage.UpdateFormat(format);
    } catch (const std::invalid_argument& error) {
        Engine::Log::Error("Stage editor: {}", error.what());
    }
    const std::shared_ptr<Kelm::Route> route = Kelm::Race::FindRoute(stage.mapId, stage.routeId);
    if (!route) {
        Notice("Please select a route for this stage");
        return;
    }
    // Needed although the pickers check too: the format may have changed just above, and the
    // default route set by OnMapPicked was not tested against it.
    if (IsTimeTrial(stage.format) && route->circuit) {
        Notice(Vendor::TTCircuitError);
        return;
    }
    // Gives nothing when the four typed fields do not make a date. The stage then keeps its old
    // date and the editor stays open.
    const std::optional<Engine::DateTime> date = RaceScreens::TypedDate(
        ScreenChildren::InputText(root, DayPath), ScreenChildren::InputText(root, MonthPath),
        ScreenChildren::InputText(root, HourPath), ScreenChildren::InputText(root, MinutePath));
    if (!date) {
        Notice("There's something wrong with that date/time");
        return;
    }
    stage.date = *date;
    // A draft is not yet part of the race and has to be added. An existing stage was changed in
    // place, but its new date may move it, so the stages are sorted again.
    if (IsNewStage())
        race->AddStage(stage);
    else
        race->SortStages();
    Close();
}

void UIStageEditMenu::DeleteStageTap() {
    LookUp();
    Click();
    if (!race)
        return;
    // A draft was never added to the race, so there is nothing to confirm or remove and closing
    // discards it.
    if (IsNewStage()) {
        Close();
        return;
    }
    GameUI* global = ui.Get();
    if (global == nullptr)
        return;
    const Engine::Handle<UIStageEditMenu> self = SelfAs<UIStageEditMenu>();
    // Race and index are noted when the question is asked, because the editor may show another
    // stage by the time the answer comes.
    const std::shared_ptr<Kelm::Race> asked = race;
    const int askedIndex = index;
    global->Confirm(
        "Are you sure you want to delete stage " + std::to_string(StageNumber()) + "?",
        [self, asked, askedIndex] {
            UIStageEditMenu* screen = self.Get();
            // An answer counts only while the same stage is still open. After the first one Close
            // has set the index to -1, so a repeated answer does not delete the stage that moved
            // into the freed place.
            if (screen == nullptr || screen->race != asked || screen->index != askedIndex)
                return;
            asked->RemoveStage(screen->Stage());
            screen->Close();
        });
}

// Resets the index so that Stage() no longer points into the race, then rebuilds the stages table,
// which shows the saved or removed stage. The race itself stays held until the next opening.
void UIStageEditMenu::Close() {
    if (GameUI* start = startUI.Get())
        start->HideMenu(MenuName);
    index = -1;
    if (UIStagesMenu* table = uiStagesMenu.Get())
        table->OnShowMenuStages();
}

TAVRIN_REGISTER_COMPONENT(UIStageEditMenu);
TAVRIN_SCREEN_CONTRACT(UIStageEditMenu);
