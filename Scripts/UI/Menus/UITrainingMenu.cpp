/*
 * Runs the training set-up screen: it keeps the player's choices in the component's fields, draws
 * them on the controls and hands them to World when the ride starts. Picker replies and table
 * clicks change a field and then call OnShowMenuTraining, which redraws from the fields, while
 * most control listeners only read their control back into its field. LookUp comes before nearly
 * every use because the handles it fills may still be empty. The first showing goes through
 * SetDefaults, which restores the last ride's set-up or builds one from the team. Starting runs
 * from StartTraining through the checks in StartChecked to InitTraining.
 */
#include "Scripts/UI/Menus/UITrainingMenu.h"

#include <algorithm>
#include <limits>

#include "Scripts/Content/Campaign.h"
#include "Scripts/Content/Map.h"
#include "Scripts/Content/Route.h"
#include "Scripts/Content/Team.h"
#include "Scripts/Core/GameRandom.h"
#include "Scripts/Core/RemoteAssetManager.h"
#include "Scripts/Core/Vendor.h"
#include "Scripts/UI/DropdownText.h"
#include "Scripts/UI/ElevationProfileGraph.h"
#include "Scripts/UI/GameUI.h"
#include "Scripts/UI/Menus/RaceScreens.h"
#include "Scripts/UI/Menus/StartScreenLinks.h"
#include "Scripts/UI/Menus/UIRacingMenu.h"
#include "Scripts/UI/Menus/UIRidersMenu.h"
#include "Scripts/UI/Menus/UIRouteEditor.h"
#include "Scripts/UI/Menus/UIWorkoutsMenu.h"
#include "Scripts/UI/PowerSourceCheck.h"
#include "Scripts/UI/ScreenChildren.h"
#include "Scripts/World/World.h"
#include "engine/UI/UI.h"

namespace {

// Shows or hides the group at once, as the zero is the fade time; a path without a CanvasGroup is
// passed over.
void ShowGroup(const Engine::GameObject& root, std::string_view path, bool shown) {
    if (auto* group = ScreenChildren::Get<Engine::CanvasGroup>(root, path))
        GameUI::ToggleCanvasGroup(*group, shown, 0.0f);
}

// Compares the shared pointers, not the riders' contents, so two separate objects for the same
// rider count as different.
bool Holds(const std::vector<std::shared_ptr<Kelm::Rider>>& riders,
           const std::shared_ptr<Kelm::Rider>& rider) {
    return std::find(riders.begin(), riders.end(), rider) != riders.end();
}

}  // namespace

// Each string is the name under which a handler can be called by message, so it must stay in step
// with whoever sends it, even if the C++ method is renamed.
void UITrainingMenu::Reflect(Engine::TypeBuilder<UITrainingMenu>& t) {
    t.Message("OnShowMenuTraining", &UITrainingMenu::OnShowMenuTraining)
        .Message("OnRiderClicked", &UITrainingMenu::OnRiderClicked)
        .Message("OnCompanionClicked", &UITrainingMenu::OnCompanionClicked)
        .Message("OnMapPicked", &UITrainingMenu::OnMapPicked)
        .Message("OnRoutePicked", &UITrainingMenu::OnRoutePicked)
        .Message("OnShowRouteEditor", &UITrainingMenu::OnShowRouteEditor)
        .Message("OnRouteSelected", &UITrainingMenu::OnRouteSelected)
        .Message("ShowMapPicker", &UITrainingMenu::ShowMapPicker)
        .Message("ShowRoutePicker", &UITrainingMenu::ShowRoutePicker)
        .Message("UpdateTimeOfDay", &UITrainingMenu::UpdateTimeOfDay)
        .Message("UpdateWeatherSelect", &UITrainingMenu::UpdateWeatherSelect)
        .Message("UpdateWindSettings", &UITrainingMenu::UpdateWindSettings)
        .Message("UpdateDisciplineSelect", &UITrainingMenu::UpdateDisciplineSelect)
        .Message("ClearSearchRiderInput", &UITrainingMenu::ClearSearchRiderInput)
        .Message("ClearSearchCompanionsInput", &UITrainingMenu::ClearSearchCompanionsInput)
        .Message("StartTraining", &UITrainingMenu::StartTraining)
        .Message("BackButton", &UITrainingMenu::BackButton);
}

// Names the children this screen relies on and the component type each must carry. A look-up added
// elsewhere in this class needs its path here too, with the same type.
std::vector<ScreenPath> UITrainingMenu::RequiredPaths(const UITrainingMenu&) {
    std::vector<ScreenPath> paths{
        Requires<GameUI>(TabsPath),
        Requires<UIRidersMenu>(RidersPath),
        Requires<UIRidersMenu>(CompanionsPath),
        Requires<UIWorkoutsMenu>(WorkoutPath),
        Requires<ElevationProfileGraph>(ElevationPath),
        Requires<Engine::RawImage>(MapImagePath),
        Requires<Engine::Slider>(SliderTimePath),
        Requires<Engine::Image>(FlagPath),
        Requires<Engine::CanvasGroup>(CondsPath),
        Requires<Engine::CanvasGroup>(RiderSelectedPath),
        Requires<Engine::CanvasGroup>(CompanionsSelectedPath),
    };
    for (const char* text : {MapNamePath, MapRoutePath, ClockPath, FullNamePath, AmountPath})
        paths.push_back(Requires<Engine::Text>(text));
    for (const char* dropdown : {WeatherPath, WindDirPath, DisciplinePath})
        paths.push_back(Requires<Engine::Dropdown>(dropdown));
    for (const char* input : {WindSpeedPath, RiderSearchPath, CompanionsSearchPath})
        paths.push_back(Requires<Engine::InputField>(input));
    // These buttons are listed by literal path because no method here looks them up; their taps
    // arrive through the handlers named in Reflect.
    for (const char* button :
         {"Panel/ButtonStart", "Panel/ButtonBack", "Panel/Tabs/Map/Button_Map",
          "Panel/Tabs/Map/Button_Route", "Panel/Tabs/Rider/InputFieldRider/ClearButton",
          "Panel/Tabs/Companions/InputFieldRider/ClearButton", "Panel/TabButtons/TabMap",
          "Panel/TabButtons/TabConds", "Panel/TabButtons/TabRider",
          "Panel/TabButtons/TabCompanions", "Panel/TabButtons/TabWorkout"})
        paths.push_back(Requires<Engine::Button>(button));
    return paths;
}

// --- Look-ups -------------------------------------------------------------------------

void UITrainingMenu::Awake() {
    // The choice starts as the "no workout" entry instead of null, so the workout table has
    // something to mark and StartChecked can compare an id.
    selectedWorkout = std::make_shared<Kelm::Workout>(Kelm::Workout::NoWorkout());
    LookUp();
}

void UITrainingMenu::Start() {
    LookUp();
    WireControls();
}

// Fills only the handles that are still empty, so it is cheap to repeat. Awake may run before the
// other menus exist, which is why Start and the handlers call it again; whatever is not found
// stays empty and is tried the next time.
void UITrainingMenu::LookUp() {
    StartScreenLinks::Fill(vendor, &world, startUI, ui);
    const Engine::GameObject& root = *gameObject;
    if (!tabs) {
        if (auto* found = ScreenChildren::Get<GameUI>(root, TabsPath))
            tabs = found->SelfAs<GameUI>();
    }
    if (!ridersMenu) {
        if (auto* found = ScreenChildren::Get<UIRidersMenu>(root, RidersPath))
            ridersMenu = found->SelfAs<UIRidersMenu>();
    }
    if (!companionsRidersMenu) {
        if (auto* found = ScreenChildren::Get<UIRidersMenu>(root, CompanionsPath))
            companionsRidersMenu = found->SelfAs<UIRidersMenu>();
    }
    // The route editor is reached through the start screen's menus, so this step depends on
    // startUI having been filled above.
    if (!uiRouteEditor) {
        if (GameUI* start = startUI.Get()) {
            if (Engine::GameObject* editor = start->GetMenu("RouteEditor"))
                uiRouteEditor = editor->GetComponent<UIRouteEditor>();
        }
    }
}

// Start and every showing call this, whichever comes first. Without the flag each showing would
// add the listeners again, and one change of a control would run its handler several times.
void UITrainingMenu::WireControls() {
    if (wired)
        return;
    wired = true;
    const Engine::Handle<UITrainingMenu> self = SelfAs<UITrainingMenu>();
    // Wraps a member function as a listener for events of differing value types: the generic
    // parameters swallow the event's value, since each handler reads its control itself. The
    // handle is resolved at call time, so a listener that outlives the screen does nothing.
    const auto call = [self](void (UITrainingMenu::*handler)()) {
        return [self, handler](auto&&...) {
            if (UITrainingMenu* screen = self.Get())
                (screen->*handler)();
        };
    };
    const Engine::GameObject& root = *gameObject;
    if (auto* slider = ScreenChildren::Get<Engine::Slider>(root, SliderTimePath))
        slider->onValueChanged.AddListener(call(&UITrainingMenu::UpdateTimeOfDay));
    if (auto* dropdown = ScreenChildren::Get<Engine::Dropdown>(root, WeatherPath))
        dropdown->onValueChanged.AddListener(call(&UITrainingMenu::UpdateWeatherSelect));
    if (auto* dropdown = ScreenChildren::Get<Engine::Dropdown>(root, WindDirPath))
        dropdown->onValueChanged.AddListener(call(&UITrainingMenu::UpdateWindSettings));
    if (auto* dropdown = ScreenChildren::Get<Engine::Dropdown>(root, DisciplinePath))
        dropdown->onValueChanged.AddListener(call(&UITrainingMenu::UpdateDisciplineSelect));
    if (auto* field = ScreenChildren::Get<Engine::InputField>(root, WindSpeedPath))
        field->onEndEdit.AddListener(call(&UITrainingMenu::UpdateWindSettings));
}

void UITrainingMenu::Click() const {
    if (GameUI* global = ui.Get())
        global->Click();
}

void UITrainingMenu::Notice(const std::string& message) const {
    if (GameUI* global = ui.Get())
        global->Notice(message);
}

bool UITrainingMenu::IsCompanion(const RiderPtr& rider) const {
    return Holds(selectedCompanions, rider);
}

// --- Showing --------------------------------------------------------------------------

void UITrainingMenu::OnShowMenuTraining() {
    // The first showing fills both rider tables and applies the defaults; later showings only
    // redraw from the fields. Handlers call this after changing a choice, so it has to stay free
    // of side effects on the choices once the first run is over.
    LookUp();
    WireControls();
    if (!firstRun) {
        if (UIRidersMenu* table = ridersMenu.Get())
            table->ShowTeamRoster("lastName");
        if (UIRidersMenu* table = companionsRidersMenu.Get())
            table->ShowTeamRoster("lastName");
        // Must be set before SetDefaults, which comes back here through OnRiderClicked. With the
        // flag still false that call would start the defaults again and never end.
        firstRun = true;
        // Applying the defaults chooses the rider, which shows the screen again.
        SetDefaults();
        return;
    }
    SetupMap();
    SetupConds();
    SetupSelectedRider();
    SetupSelectedCompanions();
    BuildWorkouts();
    RebuildCompanionRoster();
}

// Every branch ends in a redraw through OnRiderClicked or OnShowMenuTraining, so the caller
// returns straight afterwards instead of drawing a second time.
void UITrainingMenu::SetDefaults() {
    // The menus are made anew after every ride: the last ride's set-up comes back.
    if (const World* w = world.Get(); w != nullptr && w->lastTrainingSetup) {
        const Kelm::TrainingSetup& last = *w->lastTrainingSetup;
        selectedMap = last.map;
        selectedRoute = last.route;
        selectedDiscipline = last.discipline;
        selectedCompanions = last.companions;
        // A set-up without a workout leaves the "no workout" entry from Awake in place, so the
        // field does not turn null here.
        if (last.workout)
            selectedWorkout = last.workout;
        timeOfDay = static_cast<int>(last.timeOfDay);
        weather = last.weather;
        windSpeed = last.windSpeed;
        windAngle = last.windAngle;
        // Comes last because it redraws the screen from the fields restored above, and because it
        // takes the rider out of the companions just copied.
        OnRiderClicked(last.rider);
        return;
    }
    const Vendor* store = vendor.Get();
    // Without a store or without this map both choices become null; the screen then shows them
    // empty and StartChecked asks for a map.
    selectedMap = store != nullptr ? store->maps.Get(DefaultMapId) : nullptr;
    selectedRoute = selectedMap ? selectedMap->GetDefaultRoute() : nullptr;
    std::vector<RiderPtr> roster;
    if (const Kelm::Campaign* campaign = Kelm::Campaign::Instance()) {
        if (const std::shared_ptr<Kelm::Team> team = campaign->team())
            roster = team->Riders();
    }
    // Empty entries go first, so that front() below is a real rider and no null ends up among the
    // companions.
    std::erase(roster, nullptr);
    // No campaign, no team and a team without riders all arrive here. The store's first rider is
    // used instead, and with no store the choice is cleared.
    if (roster.empty()) {
        OnRiderClicked(store != nullptr ? store->GetFirstRider() : nullptr);
        return;
    }
    const RiderPtr first = roster.front();
    // The first rider of the team is the one ridden as, and the rest become companions. A team of
    // twelve gives one rider and eleven companions; OnCompanionClicked then refuses further
    // additions until the count is below ten.
    OnRiderClicked(first);
    roster.erase(roster.begin());
    // No limit here: the limit of ten is for companions added by hand.
    for (const RiderPtr& rider : roster) {
        if (!IsCompanion(rider))
            selectedCompanions.push_back(rider);
    }
    // OnRiderClicked has already drawn the screen, but before the companions were added, so the
    // table and the display are refreshed once more.
    RebuildCompanionRoster();
    OnShowMenuTraining();
}

// --- Riders ---------------------------------------------------------------------------

void UITrainingMenu::OnRiderClicked(const RiderPtr& rider) {
    // Accepts null, which clears the choice. A rider who was a companion is removed from that list
    // first, so the same person is not sent on the ride twice. The companion table is rebuilt too,
    // because it hides whoever is ridden as.
    LookUp();
    if (rider)
        std::erase(selectedCompanions, rider);
    selectedRider = rider;
    if (UIRidersMenu* table = ridersMenu.Get()) {
        table->alwaysShowRiders = rider ? std::vector<RiderPtr>{rider} : std::vector<RiderPtr>{};
        table->RebuildTable();
    }
    RebuildCompanionRoster();
    OnShowMenuTraining();
}

// A click toggles: a companion is removed after a question, another rider is added at once unless
// he is the one ridden as or the list is full.
void UITrainingMenu::OnCompanionClicked(const RiderPtr& rider) {
    LookUp();
    GameUI* global = ui.Get();
    // Every outcome but a plain addition speaks through the global UI, so without it the click is
    // ignored altogether.
    if (!rider || global == nullptr)
        return;
    UIRidersMenu* table = companionsRidersMenu.Get();
    if (IsCompanion(rider)) {
        const Engine::Handle<UITrainingMenu> self = SelfAs<UITrainingMenu>();
        // The rider is captured as a shared pointer and stays alive until the question is
        // answered; the screen is held by handle, so an answer given after it is gone changes
        // nothing. Nothing is removed before the confirmation.
        global->Confirm("Remove " + rider->FullNameNatural() + " from companions?", [self, rider] {
            if (UITrainingMenu* screen = self.Get()) {
                std::erase(screen->selectedCompanions, rider);
                screen->RebuildCompanionRoster();
                screen->OnShowMenuTraining();
            }
        });
        if (table != nullptr)
            table->RestoreScrollPosition();
        return;
    }
    if (selectedRider && selectedRider == rider) {
        global->Notice("You are riding as " + rider->FullNameNatural());
        return;
    }
    // The test is "at least", not "equal", because the defaults can already have put more than ten
    // riders in the list.
    if (selectedCompanions.size() >= MaxCompanions) {
        global->Notice("You can not select more than 10 companions");
        return;
    }
    selectedCompanions.push_back(rider);
    RebuildCompanionRoster();
    OnShowMenuTraining();
    // Comes after the rebuilds above, since filling the table anew could move the list away from
    // the row the player clicked.
    if (table != nullptr)
        table->RestoreScrollPosition();
}

// Pushes the current choices into the companion table: companions are always listed, the rider
// ridden as is hidden. The table holds its own copies, so this has to run after each change of
// selectedCompanions or selectedRider.
void UITrainingMenu::RebuildCompanionRoster() {
    UIRidersMenu* table = companionsRidersMenu.Get();
    if (table == nullptr)
        return;
    table->alwaysShowRiders = selectedCompanions;
    table->alwaysHideRiders =
        selectedRider ? std::vector<RiderPtr>{selectedRider} : std::vector<RiderPtr>{};
    table->RebuildTable();
}

void UITrainingMenu::ClearSearchRiderInput() {
    Click();
    ScreenChildren::SetInputText(*gameObject, RiderSearchPath, "");
    // The table is told directly that the search text changed, so the full list returns without
    // the player editing the field.
    if (UIRidersMenu* table = ridersMenu.Get())
        table->OnSearchRosterChanged();
}

void UITrainingMenu::ClearSearchCompanionsInput() {
    Click();
    ScreenChildren::SetInputText(*gameObject, CompanionsSearchPath, "");
    if (UIRidersMenu* table = companionsRidersMenu.Get())
        table->OnSearchRosterChanged();
}

// --- Map and route --------------------------------------------------------------------

void UITrainingMenu::ShowMapPicker() {
    LookUp();
    Click();
    if (GameUI* start = startUI.Get())
        start->ShowMapPicker(selectedMap, gameObject);
}

void UITrainingMenu::ShowRoutePicker() {
    LookUp();
    Click();
    // Routes are offered per map, so without a map there is nothing to pick from and the player
    // gets a notice instead.
    if (!selectedMap) {
        Notice("Please select a map for this race first");
        return;
    }
    if (GameUI* start = startUI.Get())
        start->ShowRoutePicker(selectedMap, selectedRoute, gameObject, false);
}

// The old route belongs to the old map, so it is replaced by the new map's default route; a null
// map clears both.
void UITrainingMenu::OnMapPicked(const std::shared_ptr<Kelm::Map>& map) {
    selectedMap = map;
    selectedRoute = map ? map->GetDefaultRoute() : nullptr;
    OnShowMenuTraining();
}

void UITrainingMenu::OnRoutePicked(const std::shared_ptr<Kelm::Route>& route) {
    selectedRoute = route;
    OnShowMenuTraining();
}

void UITrainingMenu::OnShowRouteEditor() {
    LookUp();
    if (GameUI* start = startUI.Get())
        start->ShowRouteEditor(selectedMap, selectedRoute, gameObject);
}

// Unlike OnRoutePicked, this also brings the Training menu back to the front and then opens its
// Map tab, where the new route is displayed.
void UITrainingMenu::OnRouteSelected(const std::shared_ptr<Kelm::Route>& route) {
    LookUp();
    selectedRoute = route;
    if (GameUI* start = startUI.Get())
        start->ShowMenu(MenuName);
    StartRoutine(ShowMapTabLater());
}

// Waits one second before switching the tab. The tab container is resolved only after the wait,
// because it may have gone in the meantime.
Engine::Routine UITrainingMenu::ShowMapTabLater() {
    co_await Engine::WaitForSeconds{1.0f};
    if (GameUI* tabContainer = tabs.Get())
        tabContainer->ShowMenu("Map");
}

// Each control is written even when nothing is selected, with an empty text, an empty spline
// handle or a null texture, so an earlier map does not stay on view.
void UITrainingMenu::SetupMap() {
    const Engine::GameObject& root = *gameObject;
    ScreenChildren::SetText(root, MapNamePath, selectedMap ? selectedMap->name : std::string());
    if (auto* graph = ScreenChildren::Get<ElevationProfileGraph>(root, ElevationPath))
        graph->SetSpline(selectedRoute ? selectedRoute->Spline() : Engine::Handle<GameSpline>(),
                         true, false);
    if (auto* image = ScreenChildren::Get<Engine::RawImage>(root, MapImagePath))
        image->texture = selectedMap ? RaceScreens::MapTexture(*selectedMap) : nullptr;
    ScreenChildren::SetText(root, MapRoutePath, RaceScreens::RouteLine(selectedRoute.get()));
}

// --- Conditions -----------------------------------------------------------------------

void UITrainingMenu::SetupConds() {
    const Engine::GameObject& root = *gameObject;
    // Set without notifying: UpdateTimeOfDay listens to this slider and calls SetupConds, so an
    // ordinary set would call back into this method.
    if (auto* slider = ScreenChildren::Get<Engine::Slider>(root, SliderTimePath))
        slider->SetValueWithoutNotify(static_cast<float>(timeOfDay));
    ScreenChildren::SetText(root, ClockPath, RaceScreens::ClockText(timeOfDay));
    // The options are filled once; later showings leave the dropdown and the player's pick alone.
    if (!weatherOptionsSetup)
        SetupWeatherOptions();
}

void UITrainingMenu::SetupWeatherOptions() {
    auto* dropdown = ScreenChildren::Get<Engine::Dropdown>(*gameObject, WeatherPath);
    if (dropdown == nullptr)
        return;
    dropdown->ClearOptions();
    // UpdateWeatherSelect parses these texts as Kelm::Weather names, so a text that is not such a
    // name could be picked but would have no effect.
    dropdown->AddOptions(std::vector<std::string>{"Random", "Clear", "Rain", "Snow"});
    dropdown->RefreshShownValue();
    // Reached only when the dropdown was found; otherwise the next showing tries again.
    weatherOptionsSetup = true;
}

void UITrainingMenu::UpdateTimeOfDay() {
    // The cast drops the fraction, so a slider at 32400.9 gives 32400, and SetupConds then writes
    // that whole value back to the slider and the clock.
    if (auto* slider = ScreenChildren::Get<Engine::Slider>(*gameObject, SliderTimePath))
        timeOfDay = static_cast<int>(slider->Value());
    SetupConds();
}

void UITrainingMenu::UpdateWeatherSelect() {
    const std::string text =
        SelectedText(ScreenChildren::Get<Engine::Dropdown>(*gameObject, WeatherPath));
    try {
        // The weather is assigned only if the parse succeeds; an unknown or empty text is logged
        // and the former weather stays.
        weather = Vendor::ParseEnum<Kelm::Weather>(text);
    } catch (const std::invalid_argument&) {
        Engine::Log::Warning("Training set-up: no weather named {}", text);
    }
}

// Listens to both the speed field and the direction dropdown and reads both each time. With an
// empty speed field, picking a new direction therefore also draws a new random speed.
void UITrainingMenu::UpdateWindSettings() {
    const Engine::GameObject& root = *gameObject;
    // The bounds span all finite floats, so no limit is imposed while typing; the upper limit
    // comes in InitTraining.
    constexpr float big = std::numeric_limits<float>::max();
    // Text that is not wholly a number (an empty field too) asks for a random wind.
    const std::optional<float> typed =
        RaceScreens::DecimalNumber(ScreenChildren::InputText(root, WindSpeedPath), -big, big);
    windSpeed = typed ? *typed : GameRandom::Range(0.0f, RandomWindSpeedLimit);
    const std::string direction =
        SelectedText(ScreenChildren::Get<Engine::Dropdown>(root, WindDirPath));
    // "Random" draws a new angle on each call. A text that WindAngleOf does not know leaves the
    // angle as it was.
    if (direction == "Random")
        windAngle = GameRandom::Range(0.0f, 360.0f);
    else if (const auto angle = UIRacingMenu::WindAngleOf(direction))
        windAngle = *angle;
}

// The match is exact, including case and the space: "Time Trial" gives TimeTrial, while "time
// trial" gives nothing and UpdateDisciplineSelect keeps the former choice.
std::optional<Kelm::Discipline> UITrainingMenu::DisciplineOf(const std::string& text) {
    if (text == "Road")
        return Kelm::Discipline::Road;
    if (text == "Time Trial")
        return Kelm::Discipline::TimeTrial;
    return std::nullopt;
}

void UITrainingMenu::UpdateDisciplineSelect() {
    if (const auto discipline = DisciplineOf(
            SelectedText(ScreenChildren::Get<Engine::Dropdown>(*gameObject, DisciplinePath))))
        selectedDiscipline = *discipline;
}

// --- Display --------------------------------------------------------------------------

void UITrainingMenu::SetupSelectedRider() {
    const Engine::GameObject& root = *gameObject;
    // The group is hidden when nobody is chosen, so the old name and flag need no clearing before
    // the early return.
    ShowGroup(root, RiderSelectedPath, selectedRider != nullptr);
    if (!selectedRider)
        return;
    ScreenChildren::SetText(root, FullNamePath, selectedRider->FullNameNaturalCapped());
    if (auto* flag = ScreenChildren::Get<Engine::Image>(root, FlagPath))
        GameUI::UpdateFlag(*flag, selectedRider->country());
}

void UITrainingMenu::SetupSelectedCompanions() {
    const Engine::GameObject& root = *gameObject;
    ShowGroup(root, CompanionsSelectedPath, !selectedCompanions.empty());
    if (!selectedCompanions.empty())
        ScreenChildren::SetText(root, AmountPath,
                                RaceScreens::Counted(selectedCompanions.size(), "companion"));
}

// A tap stores the workout and builds the table again, because the selected entry is an argument
// of Build and the mark would otherwise stay on the old row.
void UITrainingMenu::BuildWorkouts() {
    auto* table = ScreenChildren::Get<UIWorkoutsMenu>(*gameObject, WorkoutPath);
    if (table == nullptr)
        return;
    const Engine::Handle<UITrainingMenu> self = SelfAs<UITrainingMenu>();
    table->Build(UIWorkoutsMenu::OfferedWorkouts(vendor.Get()), selectedWorkout,
                 [self](const WorkoutPtr& tapped) {
                     if (UITrainingMenu* screen = self.Get()) {
                         screen->selectedWorkout = tapped;
                         screen->BuildWorkouts();
                     }
                 });
}

// --- Starting -------------------------------------------------------------------------

void UITrainingMenu::StartTraining() {
    LookUp();
    Click();
    StartChecked(false);
}

// The checks run in a fixed order and only the first that fails is reported, so the player fixes
// one thing at a time. With neither map nor rider chosen, the notice is about the map.
void UITrainingMenu::StartChecked(bool allowNoPowerSource) {
    GameUI* global = ui.Get();
    if (global == nullptr)
        return;
    const RemoteAssetManager* assets = RemoteAssetManager::Instance();
    const bool powerSource = PowerSourceCheck::Paired();
    // The "no workout" entry is exempt, as riding without a workout is allowed. Writing the test
    // as "not greater than zero" catches zero, negative and NaN durations alike.
    const bool emptyWorkout = selectedWorkout &&
                              selectedWorkout->id != Kelm::Workout::NoWorkoutId &&
                              !(selectedWorkout->Duration() > 0.0f);
    if (!selectedMap) {
        global->Notice("Please select a map first");
    } else if (!selectedRoute) {
        global->Notice("Please select a route first");
    } else if (!selectedRider) {
        global->Notice("Please select a rider first");
    } else if (emptyWorkout) {
        // A workout with nothing to ride would end the moment it began.
        global->Notice(EmptyWorkoutNotice);
    } else if (assets != nullptr && !assets->ReadyToPlay()) {
        // Without a download manager there is nothing to wait for: the content is built in.
        global->Notice("Essential content must be downloaded before playing");
    } else if (!allowNoPowerSource && !powerSource) {
        const Engine::Handle<UITrainingMenu> self = SelfAs<UITrainingMenu>();
        // Agreeing goes straight to InitTraining without repeating the checks above.
        global->Confirm(PowerSourceCheck::NoPowerSourceQuestion, [self] {
            if (UITrainingMenu* screen = self.Get())
                screen->InitTraining();
        });
    } else {
        InitTraining();
    }
}

// Makes no checks of its own beyond the World, so the choices must have passed StartChecked.
void UITrainingMenu::InitTraining() {
    World* w = world.Get();
    if (w == nullptr)
        return;
    Engine::Log::Info("Selected map: {}", selectedMap ? selectedMap->name : std::string());
    Engine::Log::Info("Selected route: {}", selectedRoute ? selectedRoute->name : std::string());
    Engine::Log::Info("Selected rider: {}",
                      selectedRider ? selectedRider->FullNameNatural() : std::string());
    // Caps the typed speed only now: 60 becomes 48, while 30 stays 30.
    windSpeed = std::min(windSpeed, MaxWindSpeed);
    w->StartTraining(selectedWorkout, selectedMap, selectedRoute, selectedDiscipline, selectedRider,
                     selectedCompanions, static_cast<float>(timeOfDay), weather, windSpeed,
                     windAngle);
}

// The choices stay in this component's fields, and since firstRun remains true, coming back to the
// same screen shows them unchanged.
void UITrainingMenu::BackButton() {
    LookUp();
    if (GameUI* start = startUI.Get())
        start->ShowMenuTap("Dashboard");
}

TAVRIN_REGISTER_COMPONENT(UITrainingMenu);
TAVRIN_SCREEN_CONTRACT(UITrainingMenu);
