/*
 * Edits one race on a working copy: ShowRace clones the source, handlers change the clone, and
 * SaveRace checks it and gives the store another clone. Type, format, laps, route and entrants
 * reach the copy as they are picked, while the name and competition settings stay in their
 * controls until the save reads them. OnShowMenuRace goes the other way and fills the controls
 * from the copy. LookUp and WireControls must run before that, and both tolerate repeated calls.
 * Questions to the player are answered later, so their callbacks first check that the same copy is
 * still open.
 */
#include "Scripts/UI/Menus/UIRaceMenu.h"

#include <algorithm>

#include "Scripts/Content/Campaign.h"
#include "Scripts/Content/Cron.h"
#include "Scripts/Content/Map.h"
#include "Scripts/Content/RaceResult.h"
#include "Scripts/Content/Route.h"
#include "Scripts/Content/Team.h"
#include "Scripts/Core/UIAssets.h"
#include "Scripts/Core/Vendor.h"
#include "Scripts/UI/DropdownText.h"
#include "Scripts/UI/ElevationProfileGraph.h"
#include "Scripts/UI/GameUI.h"
#include "Scripts/UI/Menus/RaceScreens.h"
#include "Scripts/UI/Menus/StartScreenLinks.h"
#include "Scripts/UI/Menus/UIRidersMenu.h"
#include "Scripts/UI/ScreenChildren.h"
#include "Scripts/UI/UIColorSquare.h"
#include "Scripts/UI/UIService.h"
#include "engine/Core/Singleton.h"
#include "engine/Services/NumberFormat.h"
#include "engine/UI/UI.h"

using Kelm::RaceFormat;
using Kelm::RaceTypes;
using RiderPtr = std::shared_ptr<Kelm::Rider>;

namespace {

// The order matches race->competitions by index, and each key completes two control paths: index 2
// gives ToggleMC and ColorSquareMC. The loops over the competitions stop at 4, the length of this
// array, so the two must change together.
constexpr const char* CompetitionKeys[] = {"GC", "PC", "MC", "YC"};

// Serves the rule that a time trial cannot use a circuit route. It is tested when a format or a
// route is picked, and once more in SaveRace.
bool IsTimeTrial(RaceFormat format) {
    return format == RaceFormat::IndividualTimeTrial || format == RaceFormat::TeamTimeTrial;
}

// Selects without notifying, so filling the screen does not run UpdateRaceType or UpdateRaceFormat
// as if the player had chosen. A negative index is raised to 0, so an index of -1 selects the
// first option.
void SelectText(Engine::Dropdown* dropdown, const std::string& text) {
    if (dropdown == nullptr)
        return;
    dropdown->SetValueWithoutNotify(std::max(0, dropdown->IndexOf(text)));
    dropdown->RefreshShownValue();
}

// Turns a shown name into the form passed to UpdateType and UpdateFormat: "Team Time Trial"
// becomes "TeamTimeTrial".
std::string WithoutSpaces(std::string text) {
    std::erase(text, ' ');
    return text;
}

// A path that is not found, or an object without a Selectable, is passed over silently.
void SetInteractable(const Engine::GameObject& root, std::string_view path, bool interactable) {
    if (Engine::GameObject* found = ScreenChildren::Find(root, path)) {
        if (auto selectable = found->GetComponent<Engine::Selectable>())
            selectable->interactable = interactable;
    }
}

void ShowGroup(const Engine::GameObject& root, std::string_view path, bool shown) {
    if (auto* group = ScreenChildren::Get<Engine::CanvasGroup>(root, path))
        GameUI::ToggleCanvasGroup(*group, shown, 0.0f);
}

// Gives null both without a campaign and when the campaign has no team, so callers need one test
// only.
std::shared_ptr<Kelm::Team> CareerTeam() {
    const Kelm::Campaign* campaign = Kelm::Campaign::Instance();
    return campaign != nullptr ? campaign->team() : nullptr;
}

std::string TabButton(const char* name) {
    return std::string("Panel/TabButtons/") + name;
}

}  // namespace

void UIRaceMenu::Reflect(Engine::TypeBuilder<UIRaceMenu>& t) {
    t.Message("OnShowMenuRace", &UIRaceMenu::OnShowMenuRace)
        .Message("OnToggleEntrant", &UIRaceMenu::OnToggleEntrant)
        .Message("OnSelectEntrantPositive", &UIRaceMenu::OnSelectEntrantPositive)
        .Message("OnSelectEntrantNegative", &UIRaceMenu::OnSelectEntrantNegative)
        .Message("OnRefreshEntrantsTable", &UIRaceMenu::OnRefreshEntrantsTable)
        .Message("OnEntrantsChanged", &UIRaceMenu::OnEntrantsChanged)
        .Message("OnMapPicked", &UIRaceMenu::OnMapPicked)
        .Message("OnRoutePicked", &UIRaceMenu::OnRoutePicked)
        .Message("OnRouteSelected", &UIRaceMenu::OnRouteSelected)
        .Message("OnShowRouteEditor", &UIRaceMenu::OnShowRouteEditor)
        .Message("SaveRace", &UIRaceMenu::SaveRace)
        .Message("BackMenu", &UIRaceMenu::BackMenu)
        .Message("DeleteRaceTap", &UIRaceMenu::DeleteRaceTap)
        .Message("AddLapTap", &UIRaceMenu::AddLapTap)
        .Message("RemoveLapTap", &UIRaceMenu::RemoveLapTap)
        .Message("ShowMapPicker", &UIRaceMenu::ShowMapPicker)
        .Message("ShowRoutePicker", &UIRaceMenu::ShowRoutePicker)
        .Message("ShowRaceResultsTap", &UIRaceMenu::ShowRaceResultsTap)
        .Message("ShowEnterRaceMenu", &UIRaceMenu::ShowEnterRaceMenu)
        .Message("OnClickClearSearchInput", &UIRaceMenu::OnClickClearSearchInput);
}

std::vector<ScreenPath> UIRaceMenu::RequiredPaths(const UIRaceMenu&) {
    std::vector<ScreenPath> paths{Requires<GameUI>(TabsPath), Requires<UIRidersMenu>(RidersPath)};
    for (const char* text : {TitlePath, DescriptionPath, RaceDatePath, MapNamePath,
                             MapDescriptionPath, MapRoutePath, "Panel/Tabs/Map/Laps/Laps"})
        paths.push_back(Requires<Engine::Text>(text));
    for (const char* field : {NamePath, DayPath, MonthPath, HourPath, MinutePath, SearchPath})
        paths.push_back(Requires<Engine::InputField>(field));
    for (const char* dropdown : {TypePath, FormatPath})
        paths.push_back(Requires<Engine::Dropdown>(dropdown));
    for (const char* toggle : {AnnualPath, EntryPath})
        paths.push_back(Requires<Engine::Toggle>(toggle));
    for (const char* group : {FormatBoxPath, DateBoxPath, LapsPath, SearchClearPath})
        paths.push_back(Requires<Engine::CanvasGroup>(group));
    for (const char* key : CompetitionKeys) {
        paths.push_back(
            Requires<Engine::Toggle>(std::string("Panel/Tabs/Competitions/Toggle") + key));
        paths.push_back(
            Requires<UIColorSquare>(std::string("Panel/Tabs/Competitions/ColorSquare") + key));
    }
    // Tab buttons are required as two components: UpdateTabConditions enables them as selectables
    // and shows or hides some of them through their canvas group.
    for (const char* tab :
         {"TabDesc", "TabMap", "TabComps", "TabEntrants", "TabStages", "TabResults"}) {
        paths.push_back(Requires<Engine::Button>(TabButton(tab)));
        paths.push_back(Requires<Engine::CanvasGroup>(TabButton(tab)));
    }
    for (const char* button :
         {"Panel/ButtonSave", "Panel/ButtonBack", "Panel/ButtonDelete", "Panel/Tabs/Map/Button_Map",
          "Panel/Tabs/Map/Button_Route", "Panel/Tabs/Map/Laps/AddLap",
          "Panel/Tabs/Map/Laps/RemoveLap", "Panel/Tabs/Ended/ButtonResults"})
        paths.push_back(Requires<Engine::Button>(button));
    paths.push_back(Requires<Engine::RawImage>(MapImagePath));
    paths.push_back(Requires<ElevationProfileGraph>(ElevationPath));
    return paths;
}

// A second editor that fails to claim the instance stops here and looks nothing up.
void UIRaceMenu::Awake() {
    if (!Engine::ClaimSingleton(instance, *this))
        return;
    LookUp();
}

void UIRaceMenu::Start() {
    LookUp();
    WireControls();
}

// Only the editor that holds the instance clears it; otherwise destroying a duplicate would
// unregister the one in use.
void UIRaceMenu::OnDestroy() {
    if (instance.Get() == this)
        instance = {};
}

// Fills only what is still empty, so handlers can call it freely and a part missing at Awake is
// found later. The dropdown options have to be in place before OnShowMenuRace selects among them
// by text.
void UIRaceMenu::LookUp() {
    StartScreenLinks::Fill(vendor, nullptr, startUI, ui);
    const Engine::GameObject& root = *gameObject;
    if (!tabs) {
        if (auto* found = ScreenChildren::Get<GameUI>(root, TabsPath))
            tabs = found->SelfAs<GameUI>();
    }
    if (!entrantsMenu) {
        if (auto* found = ScreenChildren::Get<UIRidersMenu>(root, RidersPath))
            entrantsMenu = found->SelfAs<UIRidersMenu>();
    }
    // The dropdowns hold the type and format names, filled once.
    if (auto* types = ScreenChildren::Get<Engine::Dropdown>(root, TypePath);
        types != nullptr && types->options.empty())
        types->AddOptions(Kelm::Race::Types());
    if (auto* formats = ScreenChildren::Get<Engine::Dropdown>(root, FormatPath);
        formats != nullptr && formats->options.empty())
        formats->AddOptions(Kelm::Race::Formats());
}

// Runs from Start or from the first OnShowMenuRace, whichever comes first. The flag keeps a second
// call from adding every listener again, which would run each handler twice per change.
void UIRaceMenu::WireControls() {
    if (wired)
        return;
    wired = true;
    const Engine::Handle<UIRaceMenu> self = SelfAs<UIRaceMenu>();
    // Adapts a member function without parameters to any control event: the inner lambda accepts
    // and ignores whatever the event passes. It holds a handle, so an event that arrives after the
    // screen is gone does nothing.
    const auto call = [self](void (UIRaceMenu::*handler)()) {
        return [self, handler](auto&&...) {
            if (UIRaceMenu* screen = self.Get())
                (screen->*handler)();
        };
    };
    const Engine::GameObject& root = *gameObject;
    if (auto* dropdown = ScreenChildren::Get<Engine::Dropdown>(root, TypePath))
        dropdown->onValueChanged.AddListener(call(&UIRaceMenu::UpdateRaceType));
    if (auto* dropdown = ScreenChildren::Get<Engine::Dropdown>(root, FormatPath))
        dropdown->onValueChanged.AddListener(call(&UIRaceMenu::UpdateRaceFormat));
    if (auto* field = ScreenChildren::Get<Engine::InputField>(root, NamePath))
        field->onValueChanged.AddListener(call(&UIRaceMenu::UpdateTitle));
    // The date parts are checked when editing ends, not at each key, so a half-typed value raises
    // no notice: typing 12 does not first test 1. The name field listens to every change, because
    // the title follows the typing.
    for (const char* path : {DayPath, MonthPath, HourPath, MinutePath}) {
        if (auto* field = ScreenChildren::Get<Engine::InputField>(root, path))
            field->onEndEdit.AddListener(call(&UIRaceMenu::UpdateDateAndTimeValuesFromUI));
    }
    if (auto* field = ScreenChildren::Get<Engine::InputField>(root, SearchPath))
        field->onValueChanged.AddListener(call(&UIRaceMenu::UpdateSearchClear));
}

void UIRaceMenu::Notice(const std::string& message) const {
    if (GameUI* global = ui.Get())
        global->Notice(message);
}

void UIRaceMenu::Click() const {
    if (GameUI* global = ui.Get())
        global->Click();
}

std::string UIRaceMenu::NameInputText() const {
    return ScreenChildren::InputText(*gameObject, NamePath);
}

// --- Opening ------------------------------------------------------------------------------

void UIRaceMenu::ShowRace(const Kelm::Race& source, const std::string& from,
                          const std::string& showTab) {
    LookUp();
    // Refused before anything is changed, so a race already open in the editor stays as it was.
    // The refusal needs both flags; a read-only race that was never created still opens.
    if (source.created && source.readOnly) {
        Notice("You can not edit this race");
        return;
    }
    // The editor works on its own clone, so leaving without saving does not alter the caller's
    // race.
    race = std::make_shared<Kelm::Race>(source.Clone());
    if (GameUI* start = startUI.Get())
        start->ShowMenu(MenuName);
    // Stored after ShowMenu, because OnShowMenuRace ends by clearing fromMenu; set earlier, the
    // value would be lost if that message ran inside the call.
    fromMenu = from;
    // An empty name keeps the tab that OnShowMenuRace picks.
    if (!showTab.empty())
        ShowTab(showTab);
}

void UIRaceMenu::ShowRaceTap(const Kelm::Race& source, const std::string& from) {
    Click();
    ShowRace(source, from, "");
}

void UIRaceMenu::ShowTab(const std::string& menu) {
    LookUp();
    if (GameUI* tabContainer = tabs.Get())
        tabContainer->ShowMenu(menu);
}

// --- Showing ------------------------------------------------------------------------------

void UIRaceMenu::OnShowMenuRace() {
    // Safe to receive before any race was opened: the parts are looked up and wired, then it
    // stops.
    LookUp();
    WireControls();
    if (!race)
        return;
    const Engine::GameObject& root = *gameObject;
    GameUI* start = startUI.Get();
    // Roster and tab are reset only when the menu is not showing yet. A repeat of the message
    // while it is up refreshes the controls but leaves the player on the current tab. A missing
    // start screen counts as not showing.
    if (start == nullptr || !start->IsMenuShowing(MenuName)) {
        if (UIRidersMenu* table = entrantsMenu.Get())
            table->ShowTeamRoster("name");
        if (GameUI* tabContainer = tabs.Get()) {
            if (race->HasEnded())
                tabContainer->ShowMenu("Ended");
            else
                tabContainer->ShowDefault();
        }
    }
    // Has to come before UpdateTitle, which reads the name back from this field and not from the
    // race.
    ScreenChildren::SetInputText(root, NamePath, race->name);
    SelectText(ScreenChildren::Get<Engine::Dropdown>(root, TypePath),
               Vendor::GetRaceTypeName(race->type));
    SelectText(ScreenChildren::Get<Engine::Dropdown>(root, FormatPath),
               Vendor::GetRaceFormatName(race->format));
    // Bounded by the race's own list as well: with two competitions only GC and PC are filled and
    // the other controls are left alone.
    for (std::size_t i = 0; i < 4 && i < race->competitions.size(); ++i) {
        const std::string key = CompetitionKeys[i];
        if (auto* toggle =
                ScreenChildren::Get<Engine::Toggle>(root, "Panel/Tabs/Competitions/Toggle" + key))
            toggle->SetIsOnWithoutNotify(race->competitions[i].enabled);
        if (auto* square = ScreenChildren::Get<UIColorSquare>(
                root, "Panel/Tabs/Competitions/ColorSquare" + key))
            square->SetColor(race->competitions[i].Color());
    }
    if (auto* toggle = ScreenChildren::Get<Engine::Toggle>(root, AnnualPath))
        toggle->SetIsOnWithoutNotify(race->isAnnual);
    if (auto* toggle = ScreenChildren::Get<Engine::Toggle>(root, EntryPath))
        toggle->SetIsOnWithoutNotify(race->manualEntry);
    FillDateFields();
    UpdateRaceDescription();
    UpdateMapTab();
    UpdateTitle();
    UpdateTabConditions();
    UpdateLaps();
    UpdateSearchClear();
    RebuildTable();
    fromMenu.clear();
}

// Needs a race, which the caller has checked. Values are padded to two digits, so 7 shows as 07.
// The fields show race->date, while the label below them is built from StartDate.
void UIRaceMenu::FillDateFields() {
    const Engine::GameObject& root = *gameObject;
    const Engine::DateTime& date = race->date;
    const auto two = [](int value) { return Engine::NumberFormat::Format(value, "00"); };
    ScreenChildren::SetInputText(root, DayPath, two(date.Day()));
    ScreenChildren::SetInputText(root, MonthPath, two(date.Month()));
    ScreenChildren::SetInputText(root, HourPath, two(date.Hour()));
    ScreenChildren::SetInputText(root, MinutePath, two(date.Minute()));
    if (auto* label = ScreenChildren::Get<Engine::Text>(root, RaceDatePath))
        label->SetText(DateLabel(*race));
}

// Built from StartDate and not from race.date, since UpdateDateAndTimeValues stores the minimum
// date for a race that is not a one-day race.
std::string UIRaceMenu::DateLabel(const Kelm::Race& race) {
    const Engine::DateTime start = race.StartDate();
    return start.ToString("dddd") + " " + Vendor::AddOrdinal(start.Day()) + " " +
           start.ToString("MMMM") + " " + std::to_string(start.Year()) + " " +
           start.ToString("HH:mm") + "<br>" + (race.isAnnual ? "(Annual)" : "(Not annual)");
}

std::string UIRaceMenu::DescriptionLine(const Kelm::Race& race) {
    return Vendor::GetRaceTypeName(race.type) + " - " + Vendor::GetRaceFormatName(race.format) +
           " - " + RaceScreens::Counted(race.Entrants().size(), "entrant");
}

void UIRaceMenu::UpdateRaceDescription() {
    if (race)
        ScreenChildren::SetText(*gameObject, DescriptionPath, DescriptionLine(*race));
}

// Uses the typed text because race->name keeps its old value until SaveRace. An empty field shows
// "New race".
void UIRaceMenu::UpdateTitle() {
    const std::string typed = NameInputText();
    ScreenChildren::SetText(*gameObject, TitlePath, typed.empty() ? "New race" : typed);
}

// Needs a race. Stage races swap the map tab for the stages tab and lose the format and date
// boxes. Once a race has ended, only the results tab can be used. So a stage race still to come
// has Stages shown, Map hidden, Competitions usable and Results disabled.
void UIRaceMenu::UpdateTabConditions() {
    const Engine::GameObject& root = *gameObject;
    const bool stageRace = race->IsStageRace();
    const bool ended = race->HasEnded();
    ShowGroup(root, TabButton("TabStages"), stageRace);
    ShowGroup(root, TabButton("TabMap"), !stageRace);
    ShowGroup(root, FormatBoxPath, !stageRace);
    ShowGroup(root, DateBoxPath, !ended && !stageRace);
    for (const char* tab : {"TabDesc", "TabMap", "TabStages", "TabEntrants"})
        SetInteractable(root, TabButton(tab), !ended);
    SetInteractable(root, TabButton("TabComps"), stageRace && !ended);
    SetInteractable(root, TabButton("TabResults"), ended);
}

// Needs a race, but map and route may each be null. Every control is written in that case too,
// with empty text, no texture or an empty spline, so nothing of an earlier map or route stays on
// screen.
void UIRaceMenu::UpdateMapTab() {
    const Engine::GameObject& root = *gameObject;
    const std::shared_ptr<Kelm::Map> map = race->map();
    const std::shared_ptr<Kelm::Route> route = race->route();
    ScreenChildren::SetText(root, MapNamePath, map ? map->name : std::string());
    ScreenChildren::SetText(root, MapDescriptionPath, map ? map->description : std::string());
    if (auto* image = ScreenChildren::Get<Engine::RawImage>(root, MapImagePath))
        image->texture = map ? RaceScreens::MapTexture(*map) : nullptr;
    ScreenChildren::SetText(root, MapRoutePath, RaceScreens::RouteLine(route.get()));
    if (auto* graph = ScreenChildren::Get<ElevationProfileGraph>(root, ElevationPath))
        graph->SetSpline(route ? route->Spline() : Engine::Handle<GameSpline>(), true, false);
    // The route decides whether laps are offered, so they are refreshed along with it.
    UpdateLaps();
}

// Laps are shown only for a circuit route. The number is written even while the group is hidden,
// so it is right when a circuit is picked later.
void UIRaceMenu::UpdateLaps() {
    const std::shared_ptr<Kelm::Route> route = race->route();
    ShowGroup(*gameObject, LapsPath, route && route->circuit);
    ScreenChildren::SetText(*gameObject, "Panel/Tabs/Map/Laps/Laps", std::to_string(race->laps));
}

void UIRaceMenu::AddLapTap() {
    Click();
    if (!race)
        return;
    // Clamped at the top: at MaxLaps another tap changes nothing.
    race->laps = std::min(race->laps + 1, MaxLaps);
    UpdateLaps();
}

void UIRaceMenu::RemoveLapTap() {
    Click();
    if (!race)
        return;
    // One lap is the least: from 1 the subtraction gives 0 and max brings it back to 1.
    race->laps = std::max(race->laps - 1, 1);
    UpdateLaps();
}

// --- Type, format, map and route -----------------------------------------------------------

void UIRaceMenu::UpdateRaceType() {
    if (!race)
        return;
    race->type = Kelm::Race::GetTypeByName(
        SelectedText(ScreenChildren::Get<Engine::Dropdown>(*gameObject, TypePath)));
    UpdateRaceDescription();
    // The type decides which tabs and boxes apply, so they follow at once and not only after
    // saving.
    UpdateTabConditions();
}

void UIRaceMenu::UpdateRaceFormat() {
    if (!race)
        return;
    // Held in a local until the circuit rule has passed, so a refused format leaves race->format
    // as it was.
    const RaceFormat format = Kelm::Race::GetFormatByName(
        SelectedText(ScreenChildren::Get<Engine::Dropdown>(*gameObject, FormatPath)));
    const std::shared_ptr<Kelm::Route> route = race->route();
    if (IsTimeTrial(format) && route && route->circuit) {
        Notice(Vendor::TTCircuitError);
        return;
    }
    race->format = format;
    UpdateRaceDescription();
}

void UIRaceMenu::ShowMapPicker() {
    LookUp();
    Click();
    if (GameUI* start = startUI.Get(); start != nullptr && race)
        start->ShowMapPicker(race->map(), gameObject);
}

void UIRaceMenu::ShowRoutePicker() {
    LookUp();
    Click();
    // The route picker is given the race's map, so a race without one is stopped here with a
    // notice.
    if (!race || !race->map()) {
        Notice("Please select a map for this race first");
        return;
    }
    if (GameUI* start = startUI.Get())
        start->ShowRoutePicker(race->map(), race->route(), gameObject, false);
}

void UIRaceMenu::OnShowRouteEditor() {
    LookUp();
    if (GameUI* start = startUI.Get(); start != nullptr && race)
        start->ShowRouteEditor(race->map(), race->route(), gameObject);
}

void UIRaceMenu::OnMapPicked(const std::shared_ptr<Kelm::Map>& map) {
    if (!race || !map)
        return;
    race->mapId = map->id;
    // A route belongs with its map, so the old one is replaced by the new map's default route. If
    // the map has none, the route id becomes empty, and SaveRace then refuses a one-day race until
    // a route is picked.
    const std::shared_ptr<Kelm::Route> route = map->GetDefaultRoute();
    race->routeId = route ? route->id : std::string();
    UpdateMapTab();
}

void UIRaceMenu::OnRoutePicked(const std::shared_ptr<Kelm::Route>& route) {
    if (!race || !route)
        return;
    // Checked before SetRoute, so a refused circuit leaves the previous route in place.
    if (IsTimeTrial(race->format) && route->circuit) {
        Notice(Vendor::TTCircuitError);
        return;
    }
    race->SetRoute(*route);
    UpdateMapTab();
}

void UIRaceMenu::OnRouteSelected(const std::shared_ptr<Kelm::Route>& route) {
    if (!race || !route)
        return;
    if (IsTimeTrial(race->format) && route->circuit) {
        Notice(Vendor::TTCircuitError);
        return;
    }
    race->SetRoute(*route);
    // Unlike OnRoutePicked, this message also brings the editor's menu back before the map tab is
    // refreshed.
    if (GameUI* start = startUI.Get())
        start->ShowMenu(MenuName, false);
    UpdateMapTab();
}

// --- Entrants -----------------------------------------------------------------------------

void UIRaceMenu::RebuildTable() {
    UIRidersMenu* table = entrantsMenu.Get();
    if (table == nullptr || !race)
        return;
    // Cleared first, because the table outlives the race shown in it: with manual entry, or
    // without a career team, riders listed for an earlier race would otherwise remain.
    table->alwaysShowRidersAlpha.clear();
    if (!race->manualEntry) {
        if (const std::shared_ptr<Kelm::Team> career = CareerTeam())
            table->alwaysShowRidersAlpha = career->Riders();
    }
    // Both rider lists must be set before the table's own RebuildTable runs.
    table->alwaysShowRiders = race->Entrants();
    table->RebuildTable();
}

void UIRaceMenu::OnRefreshEntrantsTable() {
    RebuildTable();
    // The scroll position is restored after the rebuild, when the new rows are there to scroll
    // through.
    if (UIRidersMenu* table = entrantsMenu.Get())
        table->RestoreScrollPosition();
}

void UIRaceMenu::OnToggleEntrant(const RiderPtr& rider) {
    if (!race || !rider)
        return;
    // Removing needs no further check, while adding goes through OnSelectEntrantPositive so that
    // the squad limit applies here as well. The table is refreshed either way.
    if (RaceScreens::IsEntrant(*race, *rider))
        race->RemoveEntrant(*rider);
    else
        OnSelectEntrantPositive(rider);
    OnRefreshEntrantsTable();
}

void UIRaceMenu::OnSelectEntrantPositive(const RiderPtr& rider) {
    if (!race || !rider)
        return;
    if (const auto full = RaceScreens::SquadFullNotice(*race, *rider)) {
        Notice(*full);
        return;
    }
    // Selecting a rider who is already entered adds no second entry.
    if (!RaceScreens::IsEntrant(*race, *rider))
        race->AddEntrant(*rider);
}

void UIRaceMenu::OnSelectEntrantNegative(const RiderPtr& rider) {
    if (race && rider && RaceScreens::IsEntrant(*race, *rider))
        race->RemoveEntrant(*rider);
}

void UIRaceMenu::OnEntrantsChanged() {
    RebuildTable();
}

void UIRaceMenu::UpdateSearchClear() {
    ShowGroup(*gameObject, SearchClearPath,
              !ScreenChildren::InputText(*gameObject, SearchPath).empty());
}

void UIRaceMenu::OnClickClearSearchInput() {
    Click();
    ScreenChildren::SetInputText(*gameObject, SearchPath, "");
    // The table and the clear button are updated by direct calls, so clearing does not depend on
    // the field raising a change event for text set from code.
    if (UIRidersMenu* table = entrantsMenu.Get())
        table->OnSearchRosterChanged();
    UpdateSearchClear();
}

void UIRaceMenu::ShowEnterRaceMenu() {
    Click();
    if (!race)
        return;
    // A race that has never been saved is turned away. After this check the editor's own copy is
    // handed over, not a fresh clone.
    if (!race->created) {
        Notice("Please create the race first before entering riders");
        return;
    }
    Kelm::UIService::ShowEnterRaceMenu(race);
}

// --- Date, save, delete -------------------------------------------------------------------

void UIRaceMenu::UpdateDateAndTimeValuesFromUI() {
    // The control listeners take handlers that return nothing, so this wrapper drops the result
    // that SaveRace needs.
    UpdateDateAndTimeValues();
}

// Returns true only when the typed values were stored. Each path that returns false does so before
// changing the race.
bool UIRaceMenu::UpdateDateAndTimeValues() {
    if (!race)
        return false;
    const Engine::GameObject& root = *gameObject;
    // Parsed before the type is looked at, so the four fields must make a date for a stage race as
    // well.
    const std::optional<Engine::DateTime> date = RaceScreens::TypedDate(
        ScreenChildren::InputText(root, DayPath), ScreenChildren::InputText(root, MonthPath),
        ScreenChildren::InputText(root, HourPath), ScreenChildren::InputText(root, MinutePath));
    if (!date) {
        Engine::Log::Error("Race editor: the date fields do not make a date");
        Notice("Something went wrong with that date and/or time");
        return false;
    }
    // Only a one-day race has its entrants checked against other races on the typed date.
    if (race->type == RaceTypes::OneDayRace) {
        std::vector<RiderPtr> booked;
        for (const RiderPtr& rider : race->Entrants()) {
            if (!rider->GetRacesAt(*date, race.get()).empty())
                booked.push_back(rider);
        }
        if (!booked.empty()) {
            if (GameUI* global = ui.Get()) {
                const Engine::Handle<UIRaceMenu> self = SelfAs<UIRaceMenu>();
                // The answer comes after this method has returned. Keeping the copy that was asked
                // about lets the callback notice that another race has been opened since and drop
                // the answer.
                const std::shared_ptr<Kelm::Race> asked = race;
                global->Confirm(
                    "One or more of the entrants for this race are already racing at this date. "
                    "They will pull out. Proceed?",
                    [self, asked, booked] {
                        UIRaceMenu* screen = self.Get();
                        if (screen == nullptr || screen->race != asked)
                            return;
                        for (const RiderPtr& rider : booked) {
                            // The start list may have changed while the question was open, so
                            // membership is tested again.
                            if (RaceScreens::IsEntrant(*asked, *rider))
                                asked->RemoveEntrant(*rider);
                        }
                        // The attempt that asked has already ended with false, so saving starts
                        // again from the top, now without the riders who pulled out.
                        screen->SaveRace();
                    });
            }
            // False even before the player answers, which stops SaveRace from going on with the
            // clash unresolved.
            return false;
        }
        race->date = *date;
    } else {
        race->date = Engine::DateTime::MinValue();
    }
    // These two toggles have no listener of their own, so this is where their state reaches the
    // race. It must happen before DateLabel, which prints the annual flag.
    if (auto* toggle = ScreenChildren::Get<Engine::Toggle>(root, AnnualPath))
        race->isAnnual = toggle->isOn;
    if (auto* toggle = ScreenChildren::Get<Engine::Toggle>(root, EntryPath))
        race->manualEntry = toggle->isOn;
    if (auto* label = ScreenChildren::Get<Engine::Text>(root, RaceDatePath))
        label->SetText(DateLabel(*race));
    return true;
}

// The checks run from cheap to final, and each failure leaves the editor open with a notice or
// question. Two cases leave the screen without saving: an ended race, and a new race without a
// name.
void UIRaceMenu::SaveRace() {
    LookUp();
    Click();
    if (!race)
        return;
    // An ended race is not written again; the button then only leads back.
    if (race->HasEnded()) {
        BackMenu();
        return;
    }
    const std::string name = NameInputText();
    // An empty name means different things: a created race must keep one, so the player is asked
    // for it, while a race never created is discarded as abandoned.
    if (name.empty()) {
        if (race->created)
            Notice("Please enter a race name on the Description tab");
        else
            DeleteRace();
        return;
    }
    if (!UpdateDateAndTimeValues())
        return;
    if (race->type == RaceTypes::OneDayRace && !race->route()) {
        Notice("Please select a route for this race");
        return;
    }
    if (race->IsStageRace() && race->StageCount() == 0) {
        Notice("Please add some stages before saving this stage race");
        return;
    }
    race->created = true;
    race->name = name;
    const Engine::GameObject& root = *gameObject;
    // The types are taken from the dropdown texts once more. A text that is not accepted is logged
    // and the save goes on; if UpdateType throws, UpdateFormat is skipped too.
    try {
        race->UpdateType(
            WithoutSpaces(SelectedText(ScreenChildren::Get<Engine::Dropdown>(root, TypePath))));
        race->UpdateFormat(
            WithoutSpaces(SelectedText(ScreenChildren::Get<Engine::Dropdown>(root, FormatPath))));
    } catch (const std::invalid_argument& error) {
        Engine::Log::Error("Race editor: {}", error.what());
    }
    // UpdateFormat may just have changed the format, so the circuit rule is tested on the result
    // before anything is stored.
    const std::shared_ptr<Kelm::Route> route = race->route();
    if (IsTimeTrial(race->format) && route && route->circuit) {
        Notice(Vendor::TTCircuitError);
        return;
    }
    // The competition switches and colours have no listeners, so they are read back here, before
    // the clone for the store is made.
    for (std::size_t i = 0; i < 4 && i < race->competitions.size(); ++i) {
        const std::string key = CompetitionKeys[i];
        if (auto* square = ScreenChildren::Get<UIColorSquare>(
                root, "Panel/Tabs/Competitions/ColorSquare" + key))
            race->competitions[i].SetColor(square->Color());
        if (auto* toggle =
                ScreenChildren::Get<Engine::Toggle>(root, "Panel/Tabs/Competitions/Toggle" + key))
            race->competitions[i].enabled = toggle->isOn;
    }
    // The store gets a clone of its own, so later edits in this screen do not reach the saved race
    // until the next save.
    if (Vendor* store = vendor.Get())
        store->SaveRace(std::make_shared<Kelm::Race>(race->Clone()), true);
    // Runs after the store call, so the routine is updated with the saved race already handed
    // over.
    if (Kelm::Cron* cron = Kelm::Cron::Instance())
        cron->UpdateRoutine();
    BackMenu();
}

// With no remembered origin the player lands on "Races".
void UIRaceMenu::BackMenu() {
    LookUp();
    if (GameUI* start = startUI.Get())
        start->ShowMenu(fromMenu.empty() ? "Races" : fromMenu);
}

void UIRaceMenu::DeleteRaceTap() {
    Click();
    GameUI* global = ui.Get();
    if (global == nullptr || !race)
        return;
    const Engine::Handle<UIRaceMenu> self = SelfAs<UIRaceMenu>();
    const std::shared_ptr<Kelm::Race> asked = race;
    // The question names the typed text, which may be newer than race->name, with the same
    // fallback as the title.
    const std::string typed = NameInputText();
    const std::string title = typed.empty() ? "New race" : typed;
    // As with the date question, an answer for a copy that is no longer open is ignored.
    global->Confirm("Are you sure you want to delete " + title + "?", [self, asked] {
        if (UIRaceMenu* screen = self.Get(); screen != nullptr && screen->race == asked)
            screen->DeleteRace();
    });
}

// Asks nothing: DeleteRaceTap confirms first, while SaveRace calls it directly to discard a new
// race without a name.
void UIRaceMenu::DeleteRace() {
    if (Vendor* store = vendor.Get())
        store->DeleteRace(race, false);
    BackMenu();
}

void UIRaceMenu::ShowRaceResultsTap() {
    Click();
    if (!race)
        return;
    if (!race->IsStageRace()) {
        Kelm::UIService::ShowRaceResult(race->Results(), ResultsModeResult, "Race");
        return;
    }
    // A stage race shows the results of its last stage. If it has no stages, the tap does nothing
    // beyond the click.
    if (const Kelm::RaceStage* last = race->LastStage())
        Kelm::UIService::ShowRaceResult(last->Results(), ResultsModeResult, "Race");
}

TAVRIN_REGISTER_COMPONENT(UIRaceMenu);
TAVRIN_SCREEN_CONTRACT(UIRaceMenu);
