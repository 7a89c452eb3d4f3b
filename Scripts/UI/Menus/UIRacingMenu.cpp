/*
 * Sets up one race and starts it. The race is either cloned from a given one by ShowRaceTap or
 * made by MakeQuickRace, and Refresh then draws the whole screen from it. Controls and messages
 * write into the race or into the fields beside it, such as time of day, weather, wind, run-in and
 * power, while Update methods redraw single parts. StartRacing runs through its checks and
 * questions, entering itself again after an answer, until InitRacing hands race and settings to
 * World. Several Update methods read the race without a test, so it must be set before they run.
 */
#include "Scripts/UI/Menus/UIRacingMenu.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "Scripts/BracBluetooth/BracBluetoothManager.h"
#include "Scripts/Content/Campaign.h"
#include "Scripts/Content/Map.h"
#include "Scripts/Content/PlayerData.h"
#include "Scripts/Content/Route.h"
#include "Scripts/Content/Team.h"
#include "Scripts/Core/GameRandom.h"
#include "Scripts/Core/RemoteAssetManager.h"
#include "Scripts/Core/UIAssets.h"
#include "Scripts/Core/Vendor.h"
#include "Scripts/UI/DropdownText.h"
#include "Scripts/UI/ElevationProfileGraph.h"
#include "Scripts/UI/GameUI.h"
#include "Scripts/UI/Menus/RaceScreens.h"
#include "Scripts/UI/Menus/StartScreenLinks.h"
#include "Scripts/UI/Menus/UIRidersMenu.h"
#include "Scripts/UI/PowerSourceCheck.h"
#include "Scripts/UI/ScreenChildren.h"
#include "Scripts/UI/UIService.h"
#include "Scripts/World/SessionRacing.h"
#include "Scripts/World/World.h"
#include "engine/Services/NumberFormat.h"
#include "engine/UI/UI.h"

using Kelm::RaceFormat;
using Kelm::Rider;
using RiderPtr = std::shared_ptr<Kelm::Rider>;
using Kelm::Bluetooth::ServiceType;

namespace {

bool IsTimeTrial(RaceFormat format) {
    return format == RaceFormat::IndividualTimeTrial || format == RaceFormat::TeamTimeTrial;
}

// Locks or frees a control. A path that is not found, or an object without a Selectable, is passed
// over silently.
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

// Null both when no campaign is running and when the campaign has no team, so callers test the
// result before using it.
std::shared_ptr<Kelm::Team> CareerTeam() {
    const Kelm::Campaign* campaign = Kelm::Campaign::Instance();
    return campaign != nullptr ? campaign->team() : nullptr;
}

}  // namespace

void UIRacingMenu::Reflect(Engine::TypeBuilder<UIRacingMenu>& t) {
    // StartRacing has two overloads; the cast picks the one without arguments, which is the one a
    // message can name here.
    t.Message("OnShowMenuRacing", &UIRacingMenu::OnShowMenuRacing)
        .Message("ShowQuickRaceTap", &UIRacingMenu::ShowQuickRaceTap)
        .Message("ShowQuickRaceFromTap", &UIRacingMenu::ShowQuickRaceFromTap)
        .Message("StartRacing", static_cast<void (UIRacingMenu::*)()>(&UIRacingMenu::StartRacing))
        .Message("OnToggleEntrant", &UIRacingMenu::OnToggleEntrant)
        .Message("OnSelectEntrant", &UIRacingMenu::OnSelectEntrant)
        .Message("OnSelectEntrantPositive", &UIRacingMenu::OnSelectEntrantPositive)
        .Message("OnSelectEntrantNegative", &UIRacingMenu::OnSelectEntrantNegative)
        .Message("OnRefreshEntrantsTable", &UIRacingMenu::OnRefreshEntrantsTable)
        .Message("OnRiderClicked", &UIRacingMenu::OnRiderClicked)
        .Message("OnEntrantsChanged", &UIRacingMenu::OnEntrantsChanged)
        .Message("OnMapPicked", &UIRacingMenu::OnMapPicked)
        .Message("OnRoutePicked", &UIRacingMenu::OnRoutePicked)
        .Message("OnRouteSelected", &UIRacingMenu::OnRouteSelected)
        .Message("OnShowRouteEditor", &UIRacingMenu::OnShowRouteEditor)
        .Message("BackButton", &UIRacingMenu::BackButton)
        .Message("SelectFormatTap", &UIRacingMenu::SelectFormatTap)
        .Message("AddLapTap", &UIRacingMenu::AddLapTap)
        .Message("RemoveLapTap", &UIRacingMenu::RemoveLapTap)
        .Message("ShowMapPicker", &UIRacingMenu::ShowMapPicker)
        .Message("ShowRoutePicker", &UIRacingMenu::ShowRoutePicker)
        .Message("OnClickClearSearchInput", &UIRacingMenu::OnClickClearSearchInput)
        .Message("ShowEquipmentTap", &UIRacingMenu::ShowEquipmentTap)
        .Message("OnSelectEntrantRow", &UIRacingMenu::OnSelectEntrantRow);
}

// Declares the child objects this screen expects, grouped by the component each must carry. The
// paths are the same ones the methods below look up, so a renamed child or a new lookup has to be
// followed here as well.
std::vector<ScreenPath> UIRacingMenu::RequiredPaths(const UIRacingMenu&) {
    std::vector<ScreenPath> paths{Requires<GameUI>(TabsPath), Requires<UIRidersMenu>(RidersPath)};
    for (const char* text :
         {TitlePath, "Panel/RiderSelected/FullName", "Panel/EntrantsSelected/Amount", MapNamePath,
          MapRoutePath, "Panel/Tabs/Map/Laps/Laps", ClockPath, PowerBuffLabelPath})
        paths.push_back(Requires<Engine::Text>(text));
    for (const char* group : {RiderSelectedPath, EntrantsSelectedPath, TeamCarPath, RuninBoxPath,
                              LapsPath, SearchClearPath})
        paths.push_back(Requires<Engine::CanvasGroup>(group));
    for (const char* button : {"Panel/Tabs/Format/Button_Road", "Panel/Tabs/Format/Button_ITT",
                               "Panel/Tabs/Format/Button_TTT", "Panel/Tabs/Map/Button_Map",
                               "Panel/Tabs/Map/Button_Route", "Panel/Tabs/Map/Laps/AddLap",
                               "Panel/Tabs/Map/Laps/RemoveLap", TabEquipmentPath,
                               "Panel/ButtonStart", "Panel/ButtonBack"})
        paths.push_back(Requires<Engine::Button>(button));
    for (const char* tick :
         {"Panel/Tabs/Format/Button_Road/Tick", "Panel/Tabs/Format/Button_ITT/Tick",
          "Panel/Tabs/Format/Button_TTT/Tick", "Panel/RiderSelected/Flag"})
        paths.push_back(Requires<Engine::Image>(tick));
    for (const char* input : {RuninInputPath, SearchPath, WindSpeedPath})
        paths.push_back(Requires<Engine::InputField>(input));
    for (const char* dropdown : {WeatherPath, WindDirPath})
        paths.push_back(Requires<Engine::Dropdown>(dropdown));
    for (const char* slider : {SliderTimePath, PowerBuffPath})
        paths.push_back(Requires<Engine::Slider>(slider));
    for (const char* toggle : {DraftAssistPath, PacingAssistPath})
        paths.push_back(Requires<Engine::Toggle>(toggle));
    paths.push_back(Requires<Engine::RawImage>(MapImagePath));
    paths.push_back(Requires<ElevationProfileGraph>(ElevationPath));
    return paths;
}

// --- Look-ups -------------------------------------------------------------------------

void UIRacingMenu::Awake() {
    LookUp();
}

void UIRacingMenu::Start() {
    LookUp();
    WireControls();
}

// Can be called as often as wanted: tabs and entrantsMenu are searched for only while their
// handles are empty. Entry points call it first because a tap may reach the screen before Awake or
// Start has run.
void UIRacingMenu::LookUp() {
    StartScreenLinks::Fill(vendor, &world, startUI, ui);
    if (!tabs) {
        if (auto* found = ScreenChildren::Get<GameUI>(*gameObject, TabsPath))
            tabs = found->SelfAs<GameUI>();
    }
    if (!entrantsMenu) {
        if (auto* found = ScreenChildren::Get<UIRidersMenu>(*gameObject, RidersPath)) {
            entrantsMenu = found->SelfAs<UIRidersMenu>();
            // The riders table keeps this callback, so it holds a handle to the screen and does
            // nothing once the screen is gone.
            const Engine::Handle<UIRacingMenu> self = SelfAs<UIRacingMenu>();
            found->onDecorate = [self](const RiderPtr& rider, Engine::GameObject& row, int) {
                if (UIRacingMenu* screen = self.Get())
                    screen->DecorateEntrantRow(rider, row);
            };
        }
    }
}

void UIRacingMenu::WireControls() {
    // Both Start and OnShowMenuRacing come here. Without the flag each control would get its
    // listener twice and every change would be handled, and any notice shown, twice.
    if (wired)
        return;
    wired = true;
    const Engine::Handle<UIRacingMenu> self = SelfAs<UIRacingMenu>();
    // Wraps a method without parameters as a listener for any event. The generic lambda takes and
    // drops whatever value the event sends, so one wrapper serves sliders, dropdowns and text
    // fields; the handlers read the control themselves.
    const auto call = [self](void (UIRacingMenu::*handler)()) {
        return [self, handler](auto&&...) {
            if (UIRacingMenu* screen = self.Get())
                (screen->*handler)();
        };
    };
    const Engine::GameObject& root = *gameObject;
    if (auto* slider = ScreenChildren::Get<Engine::Slider>(root, SliderTimePath))
        slider->onValueChanged.AddListener(call(&UIRacingMenu::UpdateTimeOfDay));
    if (auto* slider = ScreenChildren::Get<Engine::Slider>(root, PowerBuffPath))
        slider->onValueChanged.AddListener(call(&UIRacingMenu::OnPowerMultSliderChanged));
    if (auto* dropdown = ScreenChildren::Get<Engine::Dropdown>(root, WeatherPath))
        dropdown->onValueChanged.AddListener(call(&UIRacingMenu::UpdateWeatherSelect));
    if (auto* dropdown = ScreenChildren::Get<Engine::Dropdown>(root, WindDirPath))
        dropdown->onValueChanged.AddListener(call(&UIRacingMenu::UpdateWindSettings));
    // Text that is checked on entry listens to onEndEdit, so a half-typed number is not refused.
    // The search field listens to each change instead, to show or hide its clear button while
    // typing.
    if (auto* field = ScreenChildren::Get<Engine::InputField>(root, WindSpeedPath))
        field->onEndEdit.AddListener(call(&UIRacingMenu::UpdateWindSettings));
    if (auto* field = ScreenChildren::Get<Engine::InputField>(root, RuninInputPath))
        field->onEndEdit.AddListener(call(&UIRacingMenu::UpdateRunin));
    if (auto* field = ScreenChildren::Get<Engine::InputField>(root, SearchPath))
        field->onValueChanged.AddListener(call(&UIRacingMenu::UpdateSearchClear));
}

void UIRacingMenu::Notice(const std::string& message) const {
    if (GameUI* global = ui.Get())
        global->Notice(message);
}

void UIRacingMenu::Click() const {
    if (GameUI* global = ui.Get())
        global->Click();
}

// --- Properties -----------------------------------------------------------------------

std::shared_ptr<Kelm::Map> UIRacingMenu::selectedMap() const {
    return race ? race->map() : nullptr;
}

std::shared_ptr<Kelm::Route> UIRacingMenu::selectedRoute() const {
    return race ? race->route() : nullptr;
}

// True with a connected power or speed sensor; either one is enough to allow the power buff
// slider.
bool UIRacingMenu::MotivationSourceConnected() const {
    const auto* bluetooth = Vendor::Bluetooth;
    return bluetooth != nullptr && (bluetooth->IsDeviceConnected(ServiceType::Power) ||
                                    bluetooth->IsDeviceConnected(ServiceType::Speed));
}

// The start list of a stage race is settled with its first stage: stage 1 can still be changed,
// stage 2 and later cannot. Races of another type, and a stage without stage data, are open to
// change.
bool UIRacingMenu::CanAlterStartList() const {
    if (!race || race->type != Kelm::RaceTypes::Stage || !race->Stage)
        return true;
    return race->Stage->StageNumber() <= 1;
}

// Seconds since midnight with the date's own seconds dropped: 14:35:50 gives 14 * 3600 + 35 * 60 =
// 52500. The time slider, the clock text and World::StartRacing all take this number.
int UIRacingMenu::TimeOfDayOf(const Engine::DateTime& date) {
    return date.Hour() * 3600 + date.Minute() * 60;
}

// Turns a compass name into degrees, clockwise from north in steps of 45, so "South West" gives
// 225. Any other text, "Random" included, gives nothing, and UpdateWindSettings deals with
// "Random" before asking here.
std::optional<float> UIRacingMenu::WindAngleOf(const std::string& text) {
    static const std::map<std::string, float> angles{
        {"North", 0.0f},   {"North East", 45.0f},  {"East", 90.0f},  {"South East", 135.0f},
        {"South", 180.0f}, {"South West", 225.0f}, {"West", 270.0f}, {"North West", 315.0f}};
    const auto found = angles.find(text);
    if (found == angles.end())
        return std::nullopt;
    return found->second;
}

// The pairing this screen refuses: a time trial, individual or team, on a circuit route. The
// format tap, both route handlers and StartRacing all ask here, so the rule is changed in one
// place. A missing route does not count as a conflict.
bool UIRacingMenu::TimeTrialOnCircuit(RaceFormat format, const Kelm::Route* route) const {
    return IsTimeTrial(format) && route != nullptr && route->circuit;
}

// --- Entry points ---------------------------------------------------------------------

void UIRacingMenu::ShowRaceTap(const Kelm::Race& source, const std::string& from,
                               const std::string& toTab) {
    LookUp();
    // The screen works on its own clone, so picking a map, changing laps or entering riders is
    // done to this race object and not to the one passed in.
    race = std::make_shared<Kelm::Race>(source.Clone());
    // Marks the race as given: Refresh and UpdateLaps lock its controls, and Enter and Withdraw
    // accept only riders of the career team.
    presetRace = true;
    selectedRider.reset();
    fromMenu = from;
    timeOfDay = TimeOfDayOf(race->date);
    if (GameUI* start = startUI.Get())
        start->ShowMenuTap(MenuName);
    // Comes after the menu is shown, because a fresh showing puts up the default tab and would
    // replace a tab chosen earlier.
    if (GameUI* tabContainer = tabs.Get(); tabContainer != nullptr && !toTab.empty())
        tabContainer->ShowMenu(toTab);
}

void UIRacingMenu::ShowQuickRaceTap() {
    if (!MakeQuickRace())
        return;
    if (GameUI* start = startUI.Get())
        start->ShowMenuTap(MenuName);
}

void UIRacingMenu::ShowQuickRaceFromTap(const std::string& menu) {
    if (!MakeQuickRace())
        return;
    // Must follow MakeQuickRace, which sets fromMenu to "Calendar".
    fromMenu = menu;
    if (GameUI* start = startUI.Get())
        start->ShowMenuTap(MenuName);
}

// Replaces the current race with a new editable one on a fixed map. If that map cannot be found it
// shows a notice and returns false before touching any field, so an earlier race and its settings
// stay as they were.
bool UIRacingMenu::MakeQuickRace() {
    LookUp();
    Vendor* store = vendor.Get();
    const std::shared_ptr<Kelm::Map> map =
        store != nullptr ? store->maps.Get("RidersParadise") : nullptr;
    if (!map) {
        Notice("The map RidersParadise is not installed");
        return false;
    }
    race = std::make_shared<Kelm::Race>("Quick Race", *map);
    presetRace = false;
    // The race is dated now in UTC, and timeOfDay below is taken from this date, so the slider
    // starts at the current UTC time.
    race->date = Engine::DateTime::UtcNow();
    selectedRider.reset();
    fromMenu = "Calendar";
    timeOfDay = TimeOfDayOf(race->date);
    return true;
}

// --- Showing --------------------------------------------------------------------------

void UIRacingMenu::OnShowMenuRacing() {
    LookUp();
    WireControls();
    // Shown by name with nothing to set up, the screen sets up a quick race.
    if (!race && !MakeQuickRace())
        return;
    // Settings are reset only when the menu was not up already. Being shown again while it is up
    // redraws the screen but keeps the run-in, the power buff and the open tab.
    GameUI* start = startUI.Get();
    if (start == nullptr || !start->IsMenuShowing(MenuName))
        ResetForFreshShowing();
    Refresh();
}

// Puts back the settings that belong to one visit: the roster shown, the power values, the run-in
// and the open tab. The race, the chosen rider, the weather and the time of day are not touched.
void UIRacingMenu::ResetForFreshShowing() {
    if (UIRidersMenu* table = entrantsMenu.Get())
        table->ShowTeamRoster("name");
    selfPowerMult = DEFAULT_SLIDER_POWERBUFF;
    const Vendor* store = vendor.Get();
    const float ftp = store != nullptr && store->myPlayerData ? store->myPlayerData->ftp : 0.0f;
    // Scales the player's ftp to 0 to 1: half of Rider::MaxFTP gives 0.5, anything above the
    // maximum gives 1, and no player data gives 0. InitRacing replaces the value with 1 when no
    // rider is chosen.
    difficultyPowerMult = std::clamp(ftp / Rider::MaxFTP, 0.0f, 1.0f);
    // Set without notifying, since OnPowerMultSliderChanged would otherwise run and, with no rider
    // chosen, show a notice and put the slider to 0.
    if (auto* slider = ScreenChildren::Get<Engine::Slider>(*gameObject, PowerBuffPath))
        slider->SetValueWithoutNotify(DEFAULT_SLIDER_POWERBUFF);
    // The shortest run-in the race accepts, at least the world's own lead-in.
    runinLength = std::max(MinRunin, std::floor(World::LeadInDistance));
    // Kept so that UpdateRunin has a valid text to put back when the player's entry is refused.
    lastRuninText = Engine::NumberFormat::Format(runinLength, "0");
    ScreenChildren::SetInputText(*gameObject, RuninInputPath, lastRuninText);
    if (GameUI* tabContainer = tabs.Get())
        tabContainer->ShowDefault();
}

// Redraws everything from the race and the fields. It also clears the search and, through
// UpdateWindSettings, draws a new wind value wherever speed or direction is left to chance.
void UIRacingMenu::Refresh() {
    if (!race)
        return;
    const Engine::GameObject& root = *gameObject;
    // Format, map, route and start time can be changed only in a race that was not given; the lap
    // buttons follow the same rule in UpdateLaps.
    const bool editable = !IsPresetRace();
    for (const char* path : {"Panel/Tabs/Format/Button_Road", "Panel/Tabs/Format/Button_ITT",
                             "Panel/Tabs/Format/Button_TTT", "Panel/Tabs/Map/Button_Map",
                             "Panel/Tabs/Map/Button_Route", SliderTimePath})
        SetInteractable(root, path, editable);
    // The assists are restored without notifying, as this is the screen showing its own state and
    // not a choice by the player.
    if (auto* toggle = ScreenChildren::Get<Engine::Toggle>(root, DraftAssistPath))
        toggle->SetIsOnWithoutNotify(draftAssistEnabled);
    if (auto* toggle = ScreenChildren::Get<Engine::Toggle>(root, PacingAssistPath))
        toggle->SetIsOnWithoutNotify(pacingAssistEnabled);
    ClearSearch();
    UpdateWindSettings();
    UpdateFormat();
    UpdateTitle();
    UpdateMap();
    UpdateConditions();
    UpdateSelectedRider();
    UpdateEntrantsCounter();
    UpdateSearchClear();
    UpdatePowerBuffLabel();
    RebuildTable();
    UpdateLaps();
}

// Ticks the one button whose format the race has, so it also clears the tick of the format left
// behind. The run-in box belongs to road races and is hidden for both time trials. Callers make
// sure there is a race.
void UIRacingMenu::UpdateFormat() {
    const Engine::GameObject& root = *gameObject;
    const std::pair<const char*, RaceFormat> buttons[] = {
        {"Panel/Tabs/Format/Button_Road/Tick", RaceFormat::Road},
        {"Panel/Tabs/Format/Button_ITT/Tick", RaceFormat::IndividualTimeTrial},
        {"Panel/Tabs/Format/Button_TTT/Tick", RaceFormat::TeamTimeTrial}};
    for (const auto& [path, format] : buttons) {
        if (auto* tick = ScreenChildren::Get<Engine::Image>(root, path))
            tick->SetEnabled(race->format == format);
    }
    ShowGroup(root, RuninBoxPath, race->format == RaceFormat::Road);
}

void UIRacingMenu::UpdateTitle() {
    ScreenChildren::SetText(*gameObject, TitlePath, race->PresentationName());
}

// Map and route may each be missing: the name becomes empty, the picture is taken away and the
// graph gets an empty spline, so nothing of an earlier choice stays on screen.
void UIRacingMenu::UpdateMap() {
    const Engine::GameObject& root = *gameObject;
    const std::shared_ptr<Kelm::Map> map = selectedMap();
    const std::shared_ptr<Kelm::Route> route = selectedRoute();
    ScreenChildren::SetText(root, MapNamePath, map ? map->name : std::string());
    if (auto* graph = ScreenChildren::Get<ElevationProfileGraph>(root, ElevationPath))
        graph->SetSpline(route ? route->Spline() : Engine::Handle<GameSpline>(), true, false);
    if (auto* image = ScreenChildren::Get<Engine::RawImage>(root, MapImagePath))
        image->texture = map ? RaceScreens::MapTexture(*map) : nullptr;
    ScreenChildren::SetText(root, MapRoutePath, RaceScreens::RouteLine(route.get()));
}

// Laps can be set only on a circuit, so the group is hidden for other routes, although race->laps
// keeps its number. Callers make sure there is a race.
void UIRacingMenu::UpdateLaps() {
    const Engine::GameObject& root = *gameObject;
    const std::shared_ptr<Kelm::Route> route = selectedRoute();
    ShowGroup(root, LapsPath, route && route->circuit);
    ScreenChildren::SetText(root, "Panel/Tabs/Map/Laps/Laps", std::to_string(race->laps));
    for (const char* button : {"Panel/Tabs/Map/Laps/AddLap", "Panel/Tabs/Map/Laps/RemoveLap"})
        SetInteractable(root, button, !IsPresetRace());
}

void UIRacingMenu::AddLapTap() {
    Click();
    if (!race)
        return;
    // The count stays between 1 and MaxLaps; a tap at either end changes nothing but still clicks.
    race->laps = std::min(race->laps + 1, MaxLaps);
    UpdateLaps();
}

void UIRacingMenu::RemoveLapTap() {
    Click();
    if (!race)
        return;
    race->laps = std::max(race->laps - 1, 1);
    UpdateLaps();
}

// --- Conditions -----------------------------------------------------------------------

void UIRacingMenu::UpdateConditions() {
    const Engine::GameObject& root = *gameObject;
    // Set without notifying, because the value comes from timeOfDay and would only be read back
    // into it.
    if (auto* slider = ScreenChildren::Get<Engine::Slider>(root, SliderTimePath))
        slider->SetValueWithoutNotify(static_cast<float>(timeOfDay));
    UpdateClock();
    // The options are filled in once. Doing it at each Refresh would rebuild the dropdown under
    // the player's choice.
    if (auto* dropdown = ScreenChildren::Get<Engine::Dropdown>(root, WeatherPath);
        dropdown != nullptr && !weatherOptionsSetup) {
        weatherOptionsSetup = true;
        dropdown->ClearOptions();
        dropdown->AddOptions(std::vector<std::string>{"Random", "Clear", "Rain", "Snow"});
        // The index is the enum's own number, so the options above must stand in the order of
        // Kelm::Weather. Their texts must also be its member names, since UpdateWeatherSelect
        // parses the text back.
        dropdown->SetValueWithoutNotify(static_cast<int>(weather));
        dropdown->RefreshShownValue();
    }
}

void UIRacingMenu::UpdateClock() {
    ScreenChildren::SetText(*gameObject, ClockPath, RaceScreens::ClockText(timeOfDay));
}

// Moves only timeOfDay; the date in the race is left alone. InitRacing passes timeOfDay to the
// world, so the slider is what decides the start time.
void UIRacingMenu::UpdateTimeOfDay() {
    if (auto* slider = ScreenChildren::Get<Engine::Slider>(*gameObject, SliderTimePath))
        timeOfDay = static_cast<int>(slider->Value());
    UpdateClock();
}

void UIRacingMenu::UpdateWeatherSelect() {
    const std::string text =
        SelectedText(ScreenChildren::Get<Engine::Dropdown>(*gameObject, WeatherPath));
    if (text.empty())
        return;
    // ParseEnum throws on a name it does not know. Catching it here keeps the last weather and
    // leaves a warning in the log.
    try {
        weather = Vendor::ParseEnum<Kelm::Weather>(text);
    } catch (const std::invalid_argument&) {
        Engine::Log::Warning("Race set-up: no weather named {}", text);
    }
}

void UIRacingMenu::UpdateWindSettings() {
    const Engine::GameObject& root = *gameObject;
    const std::string text = ScreenChildren::InputText(root, WindSpeedPath);
    if (text.empty()) {
        // An empty field means a random speed, drawn again each time this runs. The remembered
        // text is cleared too, so a later refused entry brings back the empty field and not an old
        // number.
        windSpeed = GameRandom::Range(0.0f, RandomWindSpeedLimit);
        lastWindText.clear();
    } else if (const auto typed = RaceScreens::DecimalNumber(text, 0.0f, MaxWindSpeed)) {
        windSpeed = *typed;
        lastWindText = text;
    } else {
        // Refused: the speed and the field stay as they were.
        Notice(WindSpeedNotice);
        ScreenChildren::SetInputText(root, WindSpeedPath, lastWindText);
    }
    // Direction is handled whatever became of the speed. "Random" draws any angle, a compass name
    // gives its fixed one, and any other text leaves windAngle as it was.
    const std::string direction =
        SelectedText(ScreenChildren::Get<Engine::Dropdown>(root, WindDirPath));
    if (direction == "Random")
        windAngle = GameRandom::Range(0.0f, 360.0f);
    else if (const auto angle = WindAngleOf(direction))
        windAngle = *angle;
}

// Accepts a number from MinRunin to MaxRunin and remembers its text. Anything else leaves
// runinLength unchanged, tells the player and puts the last accepted text back, so field and value
// keep agreeing.
void UIRacingMenu::UpdateRunin() {
    const std::string text = ScreenChildren::InputText(*gameObject, RuninInputPath);
    if (const auto typed = RaceScreens::DecimalNumber(text, MinRunin, MaxRunin)) {
        runinLength = *typed;
        lastRuninText = text;
        return;
    }
    Notice(RuninNotice);
    ScreenChildren::SetInputText(*gameObject, RuninInputPath, lastRuninText);
}

// --- Format, map and route ------------------------------------------------------------

void UIRacingMenu::SelectFormatTap(const std::string& formatName) {
    Click();
    if (!race)
        return;
    RaceFormat format = RaceFormat::Road;
    try {
        format = Vendor::ParseEnum<RaceFormat>(formatName);
    } catch (const std::invalid_argument&) {
        Engine::Log::Error("Race set-up: no format named {}", formatName);
        return;
    }
    // Tested before the format is stored, so a refused tap leaves race and ticks as they were. The
    // Map tab is opened because the route is what stands in the way.
    if (TimeTrialOnCircuit(format, selectedRoute().get())) {
        Notice(Vendor::TTCircuitError);
        if (GameUI* tabContainer = tabs.Get())
            tabContainer->ShowMenu("Map");
        return;
    }
    race->format = format;
    UpdateFormat();
}

void UIRacingMenu::ShowMapPicker() {
    LookUp();
    Click();
    // The picker lives on the start interface beside this screen.
    if (GameUI* start = startUI.Get())
        start->ShowMapPicker(selectedMap(), gameObject);
}

void UIRacingMenu::ShowRoutePicker() {
    LookUp();
    Click();
    // Routes belong to a map, so without one there is nothing to choose from.
    if (!selectedMap()) {
        Notice("Please select a map for this race first");
        return;
    }
    if (GameUI* start = startUI.Get())
        start->ShowRoutePicker(selectedMap(), selectedRoute(), gameObject, false);
}

void UIRacingMenu::OnShowRouteEditor() {
    LookUp();
    if (GameUI* start = startUI.Get())
        start->ShowRouteEditor(selectedMap(), selectedRoute(), gameObject);
}

void UIRacingMenu::OnMapPicked(const std::shared_ptr<Kelm::Map>& map) {
    if (!race || !map)
        return;
    race->mapId = map->id;
    const std::shared_ptr<Kelm::Route> route = map->GetDefaultRoute();
    // Map and route change together, since the old route id belongs to the old map. The default
    // route is not compared with the format here; StartRacing tests the pair again and turns away
    // a time trial on a circuit.
    race->routeId = route ? route->id : std::string();
    Refresh();
}

void UIRacingMenu::OnRoutePicked(const std::shared_ptr<Kelm::Route>& route) {
    if (!race || !route)
        return;
    if (TimeTrialOnCircuit(race->format, route.get())) {
        Notice(Vendor::TTCircuitError);
        return;
    }
    race->routeId = route->id;
    Refresh();
}

// Stores the route under the same rule as OnRoutePicked, but also brings this menu back up and
// then moves to the Map tab, where the new route can be seen.
void UIRacingMenu::OnRouteSelected(const std::shared_ptr<Kelm::Route>& route) {
    if (!race || !route)
        return;
    if (TimeTrialOnCircuit(race->format, route.get())) {
        Notice(Vendor::TTCircuitError);
        return;
    }
    race->routeId = route->id;
    if (GameUI* start = startUI.Get())
        start->ShowMenu(MenuName);
    // A fresh showing opens the default tab; the Map tab follows once the screen is up.
    StartRoutine(ShowMapTabLater());
}

Engine::Routine UIRacingMenu::ShowMapTabLater() {
    co_await Engine::WaitForSeconds{1.0f};
    // The handle is read after the wait, so a tab container that went away in the meantime is
    // skipped.
    if (GameUI* tabContainer = tabs.Get())
        tabContainer->ShowMenu("Map");
}

void UIRacingMenu::ShowEquipmentTap() {
    LookUp();
    if (GameUI* start = startUI.Get())
        start->ShowMenuTap("Equipment");
}

void UIRacingMenu::BackButton() {
    LookUp();
    // Returns to the menu the race was opened from, or to the campaign dashboard if none was
    // named.
    if (GameUI* start = startUI.Get())
        start->ShowMenuTap(fromMenu.empty() ? "DashboardCampaign" : fromMenu);
}

// --- Entrants -------------------------------------------------------------------------

void UIRacingMenu::DecorateEntrantRow(const RiderPtr& rider, Engine::GameObject& row) {
    const bool careerChallenge =
        RaceScreens::IsCareerTeamRider(*rider) && race && race->Challenge != nullptr;
    // In a race made here each row can be added or removed. In a given race that holds only for
    // career team riders in a challenge. Either way the buttons lock from the second stage on.
    const bool alterable = (!IsPresetRace() || careerChallenge) && CanAlterStartList();
    for (const char* path : {"AddButton", "RemoveButton"}) {
        if (Engine::Transform* found = row.transform.Find(path)) {
            if (auto button = found->gameObject->GetComponent<Engine::Button>())
                button->interactable = alterable;
        }
    }
}

void UIRacingMenu::RebuildTable() {
    UIRidersMenu* table = entrantsMenu.Get();
    if (table == nullptr || !race)
        return;
    // Emptied first so that riders from an earlier build do not linger when the race is entered by
    // hand or there is no career team.
    table->alwaysShowRidersAlpha.clear();
    if (!race->manualEntry) {
        if (const std::shared_ptr<Kelm::Team> career = CareerTeam())
            table->alwaysShowRidersAlpha = career->Riders();
    }
    // The table gets the entrants and the chosen rider before it rebuilds, because it works from
    // its own fields and not from this screen's.
    table->alwaysShowRiders = race->Entrants();
    table->selectedRider = selectedRider;
    table->RebuildTable();
}

void UIRacingMenu::UpdateEntrantsCounter() {
    ScreenChildren::SetText(*gameObject, "Panel/EntrantsSelected/Amount",
                            RaceScreens::Counted(race ? race->Entrants().size() : 0, "racer"));
}

// Empties the field and tells the table to filter again. It leaves the clear button alone, so
// callers follow up with UpdateSearchClear.
void UIRacingMenu::ClearSearch() {
    ScreenChildren::SetInputText(*gameObject, SearchPath, "");
    if (UIRidersMenu* table = entrantsMenu.Get())
        table->OnSearchRosterChanged();
}

void UIRacingMenu::UpdateSearchClear() {
    ShowGroup(*gameObject, SearchClearPath,
              !ScreenChildren::InputText(*gameObject, SearchPath).empty());
}

void UIRacingMenu::OnClickClearSearchInput() {
    Click();
    ClearSearch();
    UpdateSearchClear();
}

// Adds a rider if the start list is open and, in a given race, the rider is from the career team.
// It redraws nothing; the callers or OnRefreshEntrantsTable do that.
void UIRacingMenu::Enter(const Rider& rider) {
    if (!race || !CanAlterStartList() || (IsPresetRace() && !RaceScreens::IsCareerTeamRider(rider)))
        return;
    // A full squad is reported and ends the call. The entrant test after it keeps a rider from
    // being entered twice.
    if (const auto full = RaceScreens::SquadFullNotice(*race, rider)) {
        Notice(*full);
        return;
    }
    if (!RaceScreens::IsEntrant(*race, rider))
        race->AddEntrant(rider);
}

void UIRacingMenu::Withdraw(const Rider& rider) {
    if (!race || !CanAlterStartList() || (IsPresetRace() && !RaceScreens::IsCareerTeamRider(rider)))
        return;
    // The rider the player rides as cannot be taken out of the race. He is compared by id, so
    // another object for the same rider is held back too.
    if (RaceScreens::IsEntrant(*race, rider) && !(selectedRider && selectedRider->id == rider.id))
        race->RemoveEntrant(rider);
}

void UIRacingMenu::OnToggleEntrant(const RiderPtr& rider) {
    if (!race || !rider)
        return;
    // Explains why nothing happens; Withdraw alone would keep this rider in without a word.
    if (selectedRider && selectedRider == rider) {
        Notice("You are riding as " + rider->FullNameNatural());
        return;
    }
    // In a given race other teams' entries are fixed, so a tap on one of their entrants offers to
    // ride as him instead, and a tap on a rider who is not entered does nothing.
    if (IsPresetRace() && !RaceScreens::IsCareerTeamRider(*rider)) {
        if (RaceScreens::IsEntrant(*race, *rider))
            OnSelectEntrant(rider);
        return;
    }
    if (RaceScreens::IsEntrant(*race, *rider))
        Withdraw(*rider);
    else
        Enter(*rider);
    OnEntrantsChanged();
    if (UIRidersMenu* table = entrantsMenu.Get())
        table->RestoreScrollPosition();
}

// Enters one rider without redrawing, just as OnSelectEntrantNegative withdraws one.
// OnRefreshEntrantsTable brings counter and table up to date, so a run of such changes needs only
// one rebuild.
void UIRacingMenu::OnSelectEntrantPositive(const RiderPtr& rider) {
    if (rider)
        Enter(*rider);
}

void UIRacingMenu::OnSelectEntrantNegative(const RiderPtr& rider) {
    if (rider)
        Withdraw(*rider);
}

void UIRacingMenu::OnRefreshEntrantsTable() {
    UpdateEntrantsCounter();
    RebuildTable();
    if (UIRidersMenu* table = entrantsMenu.Get())
        table->RestoreScrollPosition();
}

// Takes the rider at once, without the question OnSelectEntrant asks; null means riding in the
// team car.
void UIRacingMenu::OnRiderClicked(const RiderPtr& rider) {
    selectedRider = rider;
    RebuildTable();
    Refresh();
}

void UIRacingMenu::OnEntrantsChanged() {
    RebuildTable();
    UpdateEntrantsCounter();
}

void UIRacingMenu::OnSelectEntrantRow(const RiderPtr& rider) {
    Kelm::UIService::ShowRiderCard(rider);
}

// --- Riding as ------------------------------------------------------------------------

void UIRacingMenu::OnSelectEntrant(const RiderPtr& rider) {
    if (!rider)
        return;
    // Takes the screen as a parameter and captures nothing, so it can be copied into the confirm
    // callback and used after this method has returned.
    const auto refresh = [](UIRacingMenu& screen) {
        screen.UpdateSelectedRider();
        screen.RebuildTable();
        if (UIRidersMenu* table = screen.entrantsMenu.Get())
            table->RestoreScrollPosition();
    };
    // Choosing the current rider a second time lets go of him, without a question, and puts the
    // player back in the team car.
    if (selectedRider && selectedRider == rider) {
        selectedRider.reset();
        refresh(*this);
        return;
    }
    GameUI* global = ui.Get();
    if (global == nullptr)
        return;
    // The dialog is answered later, when the screen may be gone, so the callback goes through a
    // handle. The rider is captured as a shared pointer and stays alive until then.
    const Engine::Handle<UIRacingMenu> self = SelfAs<UIRacingMenu>();
    global->Confirm("Do you want to ride as " + rider->FullNameNatural() + "?",
                    [self, rider, refresh] {
                        if (UIRacingMenu* screen = self.Get()) {
                            screen->selectedRider = rider;
                            refresh(*screen);
                        }
                    });
}

// Shows either the team car or the chosen rider with name and flag, never both. Equipment can be
// opened only while a rider is chosen.
void UIRacingMenu::UpdateSelectedRider() {
    const Engine::GameObject& root = *gameObject;
    const bool riding = selectedRider != nullptr;
    ShowGroup(root, TeamCarPath, !riding);
    ShowGroup(root, RiderSelectedPath, riding);
    if (riding) {
        ScreenChildren::SetText(root, "Panel/RiderSelected/FullName",
                                selectedRider->FullNameNaturalCapped());
        if (auto* flag = ScreenChildren::Get<Engine::Image>(root, "Panel/RiderSelected/Flag"))
            GameUI::UpdateFlag(*flag, selectedRider->country());
    }
    SetInteractable(root, TabEquipmentPath, riding);
}

void UIRacingMenu::OnPowerMultSliderChanged() {
    auto* slider = ScreenChildren::Get<Engine::Slider>(*gameObject, PowerBuffPath);
    // The buff needs both a chosen rider and a connected sensor. The rider is tested first, so
    // with both missing the player is asked for the rider first.
    std::optional<std::string> refusal;
    if (!selectedRider)
        refusal = "Please select one of your riders to ride as before using this setting.";
    else if (!MotivationSourceConnected())
        refusal = "Please connect a power source before using this setting.";
    if (refusal) {
        Notice(*refusal);
        // A refused move puts value and slider back to 0 together. The slider is set without
        // notifying, or this handler would run again and repeat the notice.
        selfPowerMult = 0.0f;
        if (slider != nullptr)
            slider->SetValueWithoutNotify(0.0f);
    } else if (slider != nullptr) {
        selfPowerMult = slider->Value();
    }
    UpdatePowerBuffLabel();
}

// Shows the multiplier as a whole percentage, rounded down: 0.256 becomes "Power buff: 25%".
void UIRacingMenu::UpdatePowerBuffLabel() {
    ScreenChildren::SetText(
        *gameObject, PowerBuffLabelPath,
        "Power buff: " + std::to_string(static_cast<int>(std::floor(selfPowerMult * 100.0f))) +
            "%");
}

// --- Starting -------------------------------------------------------------------------

void UIRacingMenu::StartRacing() {
    StartRacing(false, false);
}

// Goes through the conditions in order and stops at the first that fails, so the player sees one
// message at a time. The two flags record questions already answered. Each answer calls this
// method again from the top, so the race is checked anew after the dialog and not taken as it was
// before.
void UIRacingMenu::StartRacing(bool allowNoPowerSource, bool allowNoRivals) {
    LookUp();
    GameUI* global = ui.Get();
    if (!race || global == nullptr)
        return;
    const std::shared_ptr<Kelm::Route> route = selectedRoute();
    const std::vector<RiderPtr> entrants = race->Entrants();
    const RemoteAssetManager* assets = RemoteAssetManager::Instance();
    const bool powerSource = PowerSourceCheck::Paired();
    const Engine::Handle<UIRacingMenu> self = SelfAs<UIRacingMenu>();
    if (!selectedMap()) {
        global->Notice("Please select a map first");
    } else if (!route) {
        global->Notice("Please select a route first");
    } else if (entrants.size() < 2) {
        global->Notice("Please select more than one entrant");
    } else if (race->Challenge && race->MyTeamEntrants().size() < ChallengeTeamEntrants) {
        global->Notice("Please select more than one entrant from your team");
    } else if (assets != nullptr && !assets->ReadyToPlay()) {
        // Without a download manager there is nothing to wait for: the content is built in.
        global->Notice("Essential content must be downloaded before playing");
    } else if (!allowNoPowerSource && !powerSource && selectedRider) {
        // Asked only when a rider is chosen, since the team car needs no power. The second flag
        // stays false, so the question about rivals can still follow.
        global->Confirm(PowerSourceCheck::NoPowerSourceQuestion, [self] {
            if (UIRacingMenu* screen = self.Get())
                screen->StartRacing(true, false);
        });
    } else if (TimeTrialOnCircuit(race->format, route.get())) {
        global->Notice(Vendor::TTCircuitError);
    } else {
        // The assist toggles have no listener in WireControls, so their state is read here, just
        // before the race needs it.
        if (auto* toggle = ScreenChildren::Get<Engine::Toggle>(*gameObject, DraftAssistPath))
            draftAssistEnabled = toggle->isOn;
        if (auto* toggle = ScreenChildren::Get<Engine::Toggle>(*gameObject, PacingAssistPath))
            pacingAssistEnabled = toggle->isOn;
        const std::shared_ptr<Kelm::Team> career = CareerTeam();
        const std::size_t own = career ? race->GetTeamEntrants(*career).size() : 0;
        // True when nobody but the career team is entered: 4 entrants of whom 4 are its own lead
        // to the question, 5 with 4 of its own do not. Without a career team own is 0 and the
        // question never comes up.
        if (!allowNoRivals && entrants.size() <= own) {
            global->Confirm(
                "You haven't added any rivals to the entrants list. Do you want us to add some "
                "automatically?",
                [self] {
                    // Both answers go on with allowNoRivals set. Even if no rivals could be added,
                    // the race starts and the question is not asked again.
                    if (UIRacingMenu* screen = self.Get()) {
                        screen->AutoAddRivalsRace();
                        screen->StartRacing(true, true);
                    }
                },
                [self] {
                    if (UIRacingMenu* screen = self.Get())
                        screen->StartRacing(true, true);
                });
            // Leaves now, as the dialog's callbacks carry on from here; going further would start
            // the race before the answer.
            return;
        }
        InitRacing();
    }
}

void UIRacingMenu::InitRacing() {
    World* w = world.Get();
    if (w == nullptr)
        return;
    const std::shared_ptr<Kelm::Map> map = selectedMap();
    const std::shared_ptr<Kelm::Route> route = selectedRoute();
    Engine::Log::Info("Selected map: {}", map ? map->name : std::string());
    Engine::Log::Info("Selected route: {}", route ? route->name : std::string());
    Engine::Log::Info("Selected rider: {}",
                      selectedRider ? selectedRider->FullNameNatural() : std::string("Team car"));
    // From the team car there is no player whose ftp could scale the race, so the multiplier is 1.
    if (!selectedRider)
        difficultyPowerMult = 1.0f;
    // Typed speeds are already held to MaxWindSpeed, but random ones are drawn up to a limit of
    // their own, so the cap is applied once more for both.
    windSpeed = std::min(windSpeed, MaxWindSpeed);
    const std::shared_ptr<Kelm::SessionRacing> session =
        w->StartRacing(race, selectedRider, race->Entrants(), static_cast<float>(timeOfDay),
                       weather, windSpeed, windAngle, difficultyPowerMult, selfPowerMult,
                       RuininLengthInput() / World::WorldMeterFactor);
    // The assists are not among the arguments of StartRacing and are set on the session it
    // returns, if there is one.
    if (session) {
        session->draftAssistEnabled = draftAssistEnabled;
        session->pacingAssistEnabled = pacingAssistEnabled;
    }
}

// Fills the race with riders of other teams. It gathers candidates team by team in random order,
// sorts them by salary, sees to it that teams have a road captain, and then enters those not in
// the race yet.
void UIRacingMenu::AutoAddRivalsRace() {
    const Vendor* store = vendor.Get();
    if (store == nullptr || !race)
        return;
    std::vector<std::shared_ptr<Kelm::Team>> teams;
    for (const auto& [id, team] : store->teams) {
        if (team)
            teams.push_back(team);
    }
    Vendor::Shuffle(teams);
    const std::shared_ptr<Kelm::Team> career = CareerTeam();
    const std::size_t squad = static_cast<std::size_t>(std::max(0, race->SquadSize()));
    // Five squads are aimed for, within the race's limit: a squad size of 6 and a limit of 100
    // give min(30, 100) = 30. The number is tested only between teams, so the last team is not cut
    // short.
    const std::size_t enough = std::min(squad * 5, static_cast<std::size_t>(race->MaxEntrants()));
    std::map<std::string, bool> captainTaken;
    std::vector<RiderPtr> candidates;
    for (const std::shared_ptr<Kelm::Team>& team : teams) {
        if (career && team->id == career->id)
            continue;
        std::size_t taken = 0;
        // Creates the entry as false on first use. The reference stays valid while other teams are
        // added, because a std::map does not move its elements.
        bool& captain = captainTaken[team->id];
        for (const RiderPtr& rider : team->Riders()) {
            if (taken >= squad)
                break;
            if (!rider || !rider->created || rider->disabled)
                continue;
            // One road captain per team is enough; further ones are skipped and do not use up a
            // place in the squad.
            if (rider->role == Kelm::TeamRole::RoadCaptain) {
                if (captain)
                    continue;
                captain = true;
            }
            candidates.push_back(rider);
            ++taken;
        }
        if (candidates.size() >= enough)
            break;
    }
    // Highest salary first, so the loop below meets each team's best paid rider before the others.
    // Riders of equal salary keep their shuffled team order.
    std::stable_sort(
        candidates.begin(), candidates.end(),
        [](const RiderPtr& a, const RiderPtr& b) { return a->SalaryValue() > b->SalaryValue(); });
    std::vector<RiderPtr> added;
    for (const RiderPtr& rider : candidates) {
        const std::shared_ptr<Kelm::Team> team = rider->team();
        if (!team) {
            rider->role = Kelm::TeamRole::FreeRider;
        } else if (bool& captain = captainTaken[team->id]; !captain) {
            rider->role = Kelm::TeamRole::RoadCaptain;
            captain = true;
        }
        // A rider entered already (a rival the player chose) keeps his place.
        if (!RaceScreens::IsEntrant(*race, *rider))
            added.push_back(rider);
    }
    race->AddEntrants(added);
}

TAVRIN_REGISTER_COMPONENT(UIRacingMenu);
TAVRIN_SCREEN_CONTRACT(UIRacingMenu);
