/*
 * Runs the free ride menu: the player chooses a route, a workout and a discipline for the map the
 * server announced, and may pick a rider to join. The choices live in the selected fields, while
 * the announcement stays in the hub's FreeRide and is read again on each use. Every showing
 * rebuilds the page from both. Starting passes through StartRide, which checks the conditions, and
 * then JoinRide, which copies the choices into FreeRide and sends the request.
 */
#include "Scripts/UI/Menus/UIFreeRideMenu.h"

#include <algorithm>

#include "Scripts/Content/Map.h"
#include "Scripts/Content/Multiplayer/FreeRideMeta.h"
#include "Scripts/Content/Multiplayer/OnlinePlayer.h"
#include "Scripts/Content/Route.h"
#include "Scripts/Core/RemoteAssetManager.h"
#include "Scripts/Core/Vendor.h"
#include "Scripts/UI/ElevationProfileGraph.h"
#include "Scripts/UI/GameUI.h"
#include "Scripts/UI/Menus/RaceScreens.h"
#include "Scripts/UI/Menus/StartScreenLinks.h"
#include "Scripts/UI/Menus/UIRouteEditor.h"
#include "Scripts/UI/Menus/UIWorkoutsMenu.h"
#include "Scripts/UI/PowerSourceCheck.h"
#include "Scripts/UI/ScreenChildren.h"
#include "Scripts/UI/ServerText.h"
#include "Scripts/UI/TableRows.h"
#include "Scripts/UI/UIList.h"
#include "Scripts/World/GameServerClientUtility.h"
#include "Scripts/World/World.h"
#include "engine/Core/Singleton.h"
#include "engine/UI/UI.h"

namespace {

// Ends in a slash because RouteTabPath appends the child's name; the paths below are complete.
constexpr const char* RouteTab = "Panel/Tabs/Route/";
constexpr const char* WorkoutTabPath = "Panel/Tabs/Workout";
constexpr const char* RoadTickPath = "Panel/Tabs/Discipline/Button_Road/Tick";
constexpr const char* TimeTrialTickPath = "Panel/Tabs/Discipline/Button_TT/Tick";

std::string RouteTabPath(const char* child) {
    return std::string(RouteTab) + child;
}

}  // namespace

void UIFreeRideMenu::Reflect(Engine::TypeBuilder<UIFreeRideMenu>& t) {
    // These strings are how the buttons and pickers reach the screen, so renaming a method alone
    // doesn't change the message it answers.
    t.Message("OnShowMenuFreeRide", &UIFreeRideMenu::OnShowMenuFreeRide)
        .Message("ShowMapPicker", &UIFreeRideMenu::ShowMapPicker)
        .Message("ShowRoutePicker", &UIFreeRideMenu::ShowRoutePicker)
        .Message("OnRoutePicked", &UIFreeRideMenu::OnRoutePicked)
        .Message("OnShowRouteEditor", &UIFreeRideMenu::OnShowRouteEditor)
        .Message("OnRouteSelected", &UIFreeRideMenu::OnRouteSelected)
        .Message("SelectDisciplineTap", &UIFreeRideMenu::SelectDisciplineTap)
        .Message("SelectEditWorkoutsTap", &UIFreeRideMenu::SelectEditWorkoutsTap)
        .Message("StartFreeRideTap", &UIFreeRideMenu::StartFreeRideTap)
        .Message("BackTap", &UIFreeRideMenu::BackTap);
}

// Lists the components the methods below look up, and the buttons that send the messages. Those
// lookups tolerate a missing object by skipping it, so this list is where the need for it is
// stated.
std::vector<ScreenPath> UIFreeRideMenu::RequiredPaths(const UIFreeRideMenu&) {
    std::vector<ScreenPath> paths{
        Requires<GameUI>(TabsPath),
        Requires<UIList>(RidersListPath),
        Requires<UIWorkoutsMenu>(WorkoutTabPath),
        Requires<Engine::RawImage>(RouteTabPath("Image")),
        Requires<ElevationProfileGraph>(RouteTabPath("Button_Route/ElevationGraph")),
        Requires<Engine::Image>(RoadTickPath),
        Requires<Engine::Image>(TimeTrialTickPath),
    };
    for (const char* text : {"Name", "Description", "Route"})
        paths.push_back(Requires<Engine::Text>(RouteTabPath(text)));
    for (const std::string& button :
         {RouteTabPath("Button_Map"), RouteTabPath("Button_Route"),
          std::string("Panel/Tabs/Discipline/Button_Road"),
          std::string("Panel/Tabs/Discipline/Button_TT"), std::string("Panel/ButtonStart"),
          std::string("Panel/ButtonBack"), std::string("Panel/ButtonWorkouts")})
        paths.push_back(Requires<Engine::Button>(button));
    return paths;
}

void UIFreeRideMenu::Awake() {
    // A copy that loses the claim gets no workout and no links.
    if (!Engine::ClaimSingleton(instance, *this))
        return;
    // Starts as the explicit "no workout" entry rather than null, so the table has something to
    // mark and a join has something to send.
    selectedWorkout = std::make_shared<Kelm::Workout>(Kelm::Workout::NoWorkout());
    LookUp();
}

// A copy that never held the place must not clear it for the one that does.
void UIFreeRideMenu::OnDestroy() {
    // The front end is made anew after every ride; the next one claims the place.
    if (instance.Get() == this)
        instance = {};
}

// Each handle is filled once and kept while it is valid. Fill has to run first, because the route
// editor is reached through the start screen's menus.
void UIFreeRideMenu::LookUp() {
    StartScreenLinks::Fill(vendor, &world, startUI, ui);
    const Engine::GameObject& root = *gameObject;
    if (!tabs)
        if (auto* found = ScreenChildren::Get<GameUI>(root, TabsPath))
            tabs = found->SelfAs<GameUI>();
    if (!onlineRidersList)
        if (auto* found = ScreenChildren::Get<UIList>(root, RidersListPath))
            onlineRidersList = found->SelfAs<UIList>();
    if (!uiRouteEditor)
        if (GameUI* start = startUI.Get())
            if (Engine::GameObject* editor = start->GetMenu("RouteEditor"))
                uiRouteEditor = editor->GetComponent<UIRouteEditor>();
}

void UIFreeRideMenu::Click() const {
    if (GameUI* global = ui.Get())
        global->Click();
}

// Points into the hub's own object, so writes through it change what JoinRide later sends. It is
// null without a hub and is fetched anew by each caller rather than stored.
Kelm::FreeRideMeta* UIFreeRideMenu::FreeRide() const {
    GameServerClientUtility* hub = GameServerClientUtility::Instance();
    return hub != nullptr ? &hub->FreeRide : nullptr;
}

// --- Showing ---------------------------------------------------------------------------

void UIFreeRideMenu::ShowFreeRideMenu() {
    LookUp();
    if (GameUI* start = startUI.Get())
        start->ShowMenu(MenuName);
}

void UIFreeRideMenu::OnShowMenuFreeRide() {
    LookUp();
    // The flag turns true on the first showing and stays so. Defaults are therefore set once, and
    // later showings keep the player's route and discipline.
    if (!firstRun) {
        firstRun = true;
        SetDefaults();
    }
    Refresh();
}

// Each part reads the current fields and the hub by itself, so running this again is harmless.
void UIFreeRideMenu::Refresh() {
    SetupMap();
    BuildRidersOnline();
    BuildWorkouts();
    SetupDiscipline();
}

// Without a hub, a store or a known map the route stays null, which StartRide answers with a
// notice.
void UIFreeRideMenu::SetDefaults() {
    const Kelm::FreeRideMeta* meta = FreeRide();
    const Vendor* store = vendor.Get();
    Engine::Log::Info("Free ride map: {}", meta ? meta->mapId.substr(0, 64) : std::string());
    const std::shared_ptr<Kelm::Map> map =
        meta != nullptr && store != nullptr ? meta->Map(*store) : nullptr;
    selectedRoute = map ? map->GetDefaultRoute() : nullptr;
    selectedDiscipline = Kelm::Discipline::Road;
}

// Draws the announced map together with the selected route. Either may be missing: no map gives
// the notice text, a blank description and no picture, and no route gives the graph an empty
// spline.
void UIFreeRideMenu::SetupMap() {
    const Engine::GameObject& root = *gameObject;
    const Kelm::FreeRideMeta* meta = FreeRide();
    const Vendor* store = vendor.Get();
    const std::shared_ptr<Kelm::Map> map =
        meta != nullptr && store != nullptr ? meta->Map(*store) : nullptr;
    ScreenChildren::SetText(root, RouteTabPath("Name"), map ? map->name : NoMapNotice);
    ScreenChildren::SetText(root, RouteTabPath("Description"), map ? map->description : "");
    // The texture is cleared when there is no map, so an old map's picture doesn't stay beside the
    // notice.
    if (auto* image = ScreenChildren::Get<Engine::RawImage>(root, RouteTabPath("Image")))
        image->texture = map ? RaceScreens::MapTexture(*map) : nullptr;
    if (auto* graph = ScreenChildren::Get<ElevationProfileGraph>(
            root, RouteTabPath("Button_Route/ElevationGraph")))
        graph->SetSpline(selectedRoute ? selectedRoute->Spline() : Engine::Handle<GameSpline>(),
                         true, false);
    ScreenChildren::SetText(root, RouteTabPath("Route"),
                            RaceScreens::RouteLine(selectedRoute.get()));
}

void UIFreeRideMenu::BuildRidersOnline() {
    UIList* list = onlineRidersList.Get();
    const Kelm::FreeRideMeta* meta = FreeRide();
    if (list == nullptr)
        return;
    // Works on a copy of the announced riders; without a hub the list is built empty, which clears
    // old rows.
    const std::vector<Kelm::Population> riders =
        meta != nullptr ? meta->population : std::vector<Kelm::Population>{};
    Engine::Log::Info("Riders on the free ride: {}", riders.size());
    const Vendor* store = vendor.Get();
    const std::vector<int> friends = store != nullptr && store->myOnlinePlayer
                                         ? store->myOnlinePlayer->friends
                                         : std::vector<int>{};
    // The store's colour wins; plain green serves only when there is no store.
    const Engine::Color friendColor =
        store != nullptr ? store->friendColor : Engine::Color{0.0f, 1.0f, 0.0f, 1.0f};
    // A handle, so that a tap arriving after the screen is destroyed is ignored.
    const Engine::Handle<UIFreeRideMenu> self = SelfAs<UIFreeRideMenu>();
    list->Build<Kelm::Population>(
        riders,
        [self](const Kelm::Population& rider) {
            if (UIFreeRideMenu* screen = self.Get())
                screen->RideWithTap(rider);
        },
        [friends, friendColor](const Kelm::Population& rider, Engine::GameObject& row,
                               int position) {
            // The row builder captures the friends and the colour by value, so it doesn't depend
            // on this method's locals still existing.
            TableRows::StripeRow(row, position);
            // Friends are matched by id. Rows of other riders leave the mark's colour untouched.
            if (std::find(friends.begin(), friends.end(), rider.id) != friends.end())
                if (auto* mark = ScreenChildren::Get<Engine::Image>(row, "Friend"))
                    mark->color = friendColor;
            if (auto* flag = ScreenChildren::Get<Engine::Image>(row, "Flag"))
                GameUI::UpdateFlag(*flag, rider.Country());
            if (auto* badge = ScreenChildren::Get<Engine::Image>(row, "Rank"))
                GameUI::UpdateRankBadge(*badge, rider.rank, 128);
            // The label never goes below 1, so a rank of 0 reads "1", while the badge above gets
            // the rank unchanged.
            ScreenChildren::SetText(row, "Rank/Label", std::to_string(std::max(rider.rank, 1)));
            // Names come from the server, so their length is capped before they reach the row.
            ScreenChildren::SetText(row, "Name",
                                    ServerText::Capped(rider.name, ServerText::NameLength));
        });
}

// Hands the table the offered workouts, the one to mark and a tap handler. The handler calls this
// method again, so the mark moves by rebuilding the table.
void UIFreeRideMenu::BuildWorkouts() {
    auto* table = ScreenChildren::Get<UIWorkoutsMenu>(*gameObject, WorkoutTabPath);
    if (table == nullptr)
        return;
    const Engine::Handle<UIFreeRideMenu> self = SelfAs<UIFreeRideMenu>();
    table->Build(UIWorkoutsMenu::OfferedWorkouts(vendor.Get()), selectedWorkout,
                 [self](const WorkoutPtr& tapped) {
                     if (UIFreeRideMenu* screen = self.Get()) {
                         // Must be stored before the rebuild, which passes this field on as the
                         // marked workout.
                         screen->selectedWorkout = tapped;
                         screen->BuildWorkouts();
                     }
                 });
}

// Writes both ticks every time, so choosing one discipline clears the other. A discipline that is
// neither road nor time trial shows no tick.
void UIFreeRideMenu::SetupDiscipline() {
    const Engine::GameObject& root = *gameObject;
    if (auto* tick = ScreenChildren::Get<Engine::Image>(root, RoadTickPath))
        tick->SetEnabled(selectedDiscipline == Kelm::Discipline::Road);
    if (auto* tick = ScreenChildren::Get<Engine::Image>(root, TimeTrialTickPath))
        tick->SetEnabled(selectedDiscipline == Kelm::Discipline::TimeTrial);
}

// --- Controls --------------------------------------------------------------------------

void UIFreeRideMenu::ShowMapPicker() {
    LookUp();
    Click();
    const Kelm::FreeRideMeta* meta = FreeRide();
    const Vendor* store = vendor.Get();
    // Nothing answers the pick: the ride's map is the one the server announced.
    if (GameUI* start = startUI.Get())
        start->ShowMapPicker(meta != nullptr && store != nullptr ? meta->Map(*store) : nullptr,
                             gameObject);
}

void UIFreeRideMenu::ShowRoutePicker() {
    LookUp();
    Click();
    const Kelm::FreeRideMeta* meta = FreeRide();
    const Vendor* store = vendor.Get();
    const std::shared_ptr<Kelm::Map> map =
        meta != nullptr && store != nullptr ? meta->Map(*store) : nullptr;
    // Routes belong to a map, so without one the player gets a notice instead of a picker.
    if (!map) {
        if (GameUI* global = ui.Get())
            global->Notice(NoMapNotice);
        return;
    }
    if (GameUI* start = startUI.Get())
        start->ShowRoutePicker(map, selectedRoute, gameObject, true);
}

void UIFreeRideMenu::OnRoutePicked(const std::shared_ptr<Kelm::Route>& route) {
    selectedRoute = route;
    // Redraws the whole page through the show handler, so riders and workouts are refreshed along
    // with the route.
    OnShowMenuFreeRide();
}

// Unlike the route picker, the editor is opened even when there is no map; it is then handed null.
void UIFreeRideMenu::OnShowRouteEditor() {
    LookUp();
    const Kelm::FreeRideMeta* meta = FreeRide();
    const Vendor* store = vendor.Get();
    if (GameUI* start = startUI.Get())
        start->ShowRouteEditor(meta != nullptr && store != nullptr ? meta->Map(*store) : nullptr,
                               selectedRoute, gameObject);
}

void UIFreeRideMenu::OnRouteSelected(const std::shared_ptr<Kelm::Route>& route) {
    LookUp();
    // Stored before the menu is shown, because showing it draws the route from this field.
    selectedRoute = route;
    if (GameUI* start = startUI.Get())
        start->ShowMenu(MenuName);
}

// The name comes from the button's message and must spell a discipline. An unknown one is logged
// and the earlier choice stands; the ticks are redrawn either way.
void UIFreeRideMenu::SelectDisciplineTap(const std::string& name) {
    Click();
    try {
        selectedDiscipline = Vendor::ParseEnum<Kelm::Discipline>(name);
    } catch (const std::invalid_argument&) {
        Engine::Log::Warning("Free ride: no discipline named {}", name);
    }
    SetupDiscipline();
}

void UIFreeRideMenu::SelectEditWorkoutsTap() {
    LookUp();
    Click();
    GameUI* start = startUI.Get();
    // This is the separate workouts menu, not the table in this page's tab, although both are the
    // same component type.
    Engine::GameObject* menu =
        start != nullptr ? start->GetMenu(UIWorkoutsMenu::MenuName) : nullptr;
    if (auto workouts = menu != nullptr ? menu->GetComponent<UIWorkoutsMenu>() : nullptr)
        workouts->ShowWorkoutsTap(MenuName);
}

void UIFreeRideMenu::BackTap() {
    LookUp();
    Click();
    if (GameUI* start = startUI.Get())
        start->ShowMenu("DashboardMultiplayer");
}

// --- Starting --------------------------------------------------------------------------

void UIFreeRideMenu::StartFreeRideTap() {
    LookUp();
    Click();
    // Clears an earlier partner straight away, even if StartRide then stops at a notice.
    if (Kelm::FreeRideMeta* meta = FreeRide())
        meta->RideWith = 0;
    // Zero means no particular rider to join.
    StartRide(0);
}

// Asks before starting. Nothing is written to the hub until the ride is really joined, so
// declining leaves the earlier state alone.
void UIFreeRideMenu::RideWithTap(const Kelm::Population& rider) {
    LookUp();
    GameUI* global = ui.Get();
    if (global == nullptr)
        return;
    // Only the id is kept for the answer, since the rider is a reference that may be gone by the
    // time the player presses YES.
    const int id = rider.id;
    global->Confirm("Are you ready to ride with " +
                        ServerText::Capped(rider.name, ServerText::NameLength) +
                        "? Pressing YES will start your ride.",
                    [self = SelfAs<UIFreeRideMenu>(), id] {
                        if (UIFreeRideMenu* screen = self.Get())
                            screen->StartRide(id);
                    });
}

// The checks run in order and the first failure decides the message: no route, then content that
// isn't ready, then no power source. The first two stop the ride; the last only asks. With a
// route, ready content, nothing paired and test readings off, the player sees the question and
// JoinRide runs only after a yes.
void UIFreeRideMenu::StartRide(int rideWith) {
    GameUI* global = ui.Get();
    if (global == nullptr)
        return;
    const RemoteAssetManager* assets = RemoteAssetManager::Instance();
    const World* w = world.Get();
    if (!selectedRoute) {
        global->Notice(NoRouteNotice);
    } else if (assets != nullptr && !assets->ReadyToPlay()) {
        // Test readings count as a power source, so a ride can start with nothing paired.
        global->Notice(NoContentNotice);
    } else if (PowerSourceCheck::Paired() || (w != nullptr && w->TestReading.enabled)) {
        JoinRide(rideWith);
    } else {
        global->Confirm(PowerSourceCheck::NoPowerSourceQuestion,
                        [self = SelfAs<UIFreeRideMenu>(), rideWith] {
                            if (UIFreeRideMenu* screen = self.Get())
                                screen->JoinRide(rideWith);
                        });
    }
}

void UIFreeRideMenu::JoinRide(int rideWith) {
    GameServerClientUtility* hub = GameServerClientUtility::Instance();
    // Checked again because the confirmation may be answered much later, when the hub or the route
    // could have gone.
    if (hub == nullptr || !selectedRoute)
        return;
    // A reference, not a copy: the request below carries no arguments, so the choices have to be
    // in the hub's own object before it is sent.
    Kelm::FreeRideMeta& meta = hub->FreeRide;
    meta.RideWith = rideWith;
    meta.Workout = selectedWorkout;
    meta.SetRoute(*selectedRoute);
    meta.Discpline = selectedDiscipline;
    const Vendor* store = vendor.Get();
    // Looked up only for the log line; a map that isn't found doesn't stop the join.
    const std::shared_ptr<Kelm::Map> map = store != nullptr ? meta.Map(*store) : nullptr;
    Engine::Log::Info("Selected map: {}", map ? map->name : std::string());
    Engine::Log::Info("Selected route: {}", selectedRoute->name);
    // The loading screen goes up before the request is sent, so it is already showing when an
    // answer comes.
    if (GameUI* global = ui.Get())
        global->Loading("Loading");
    hub->SendJoinFreeRide();
}

TAVRIN_REGISTER_COMPONENT(UIFreeRideMenu);
TAVRIN_SCREEN_CONTRACT(UIFreeRideMenu);
