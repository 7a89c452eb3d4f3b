// Loading a session: the start menu out, the route spline and the riders, one a frame.
#include <algorithm>
#include <thread>

#include "Scripts/Content/Race.h"
#include "Scripts/Content/Rider.h"
#include "Scripts/Content/Team.h"
#include "Scripts/Core/GameRandom.h"
#include "Scripts/Core/Vendor.h"
#include "Scripts/Online/OnlineRideSender.h"
#include "Scripts/Presentation/CameraManager.h"
#include "Scripts/Riders/RiderController.h"
#include "Scripts/Routes/GameSpline.h"
#include "Scripts/Routes/PointGraphManager.h"
#include "Scripts/Routes/TerrainStreaming.h"
#include "Scripts/World/MenuScreens.h"
#include "Scripts/World/Player.h"
#include "Scripts/World/RideScreens.h"
#include "Scripts/World/RiderNametag.h"
#include "Scripts/World/World.h"

namespace {

// Turns a chosen session into a ride that is ready to start. The routines for training, racing and
// online rides share LoadSession, which leaves the start menu, builds the route spline, spawns the
// riders and then sets up cars, furniture, weather and the session worker. The offline routines
// then call LineUpRiders; the online ones pass no riders and are not lined up. A session can be
// replaced during a wait, so LoadSession, and its callers with work left to do, check that theirs
// is still current before going on.
constexpr const char* StartMenuScene = "StartMenu";
constexpr const char* RiderTemplate = "RiderNew";

// Shows or hides one of the roll-out menu's control groups, by its path under the menu.
void SetRolloutGroup(Engine::GameObject& menu, std::string_view path, bool shown) {
    Engine::Transform* found = menu.transform.Find(path);
    if (found == nullptr)
        return;
    if (auto group = found->gameObject->GetComponent<Engine::CanvasGroup>()) {
        // Alpha alone would only make the group invisible; it could still be clicked and would
        // still block what lies behind it. The three settings therefore change together.
        group->alpha = shown ? 1.0f : 0.0f;
        group->interactable = shown;
        group->blocksRaycasts = shown;
    }
}

// Gives null without a store or a career team, and callers have to allow for that.
std::shared_ptr<Kelm::Team> CareerTeam() {
    const Vendor* store = Vendor::Instance();
    const std::string careerTeamId = Kelm::Session::CareerTeamId();
    return (store != nullptr && !careerTeamId.empty()) ? store->GetTeam(careerTeamId) : nullptr;
}

// The riders list shows the career team when the player has one riding in a road race.
void SetRidersFilter(const Kelm::Session& session, bool teamWhenPossible) {
    RideScreens* screens = RideScreens::Current();
    if (screens == nullptr)
        return;
    bool team = teamWhenPossible;
    // Offline, the wish for the team view holds only if the career team has riders in the session,
    // as the list would otherwise be empty. Online, the caller's choice is used unchecked.
    if (team && !session.online) {
        std::shared_ptr<Kelm::Team> career = CareerTeam();
        team = career && !session.GetPlayersOfTeam(career).empty();
    }
    screens->SetRidersFilter(team ? RidersMenuFilter::Team : RidersMenuFilter::All);
}

}  // namespace

Engine::Routine World::LoadTrainingSession(std::shared_ptr<Kelm::SessionTraining> training) {
    std::vector<std::shared_ptr<Kelm::Rider>> riders;
    if (training->rider)
        riders.push_back(training->rider);
    riders.insert(riders.end(), training->companions.begin(), training->companions.end());
    // No later step sorts a training group, so this shuffle decides who stands where on the grid.
    // The player's own rider is still found afterwards, because AddCampaignRider compares records
    // and not positions.
    Vendor::Shuffle(riders);
    co_await StartRoutine(LoadSession(training, std::move(riders)));
    // LoadSession also returns when the session was replaced on the way, so its return alone does
    // not mean that this session is ready.
    if (session == training)
        LineUpRiders();
}

Engine::Routine World::LoadRacingSession(std::shared_ptr<Kelm::SessionRacing> racing) {
    ResetRiderLists();
    co_await StartRoutine(LoadSession(racing, racing->riders));
    if (session != racing)
        co_return;
    if (MenuScreens* menus = MenuScreens::Main()) {
        menus->HideLoading();
        menus->ShowMenu("Ingame");
    }
    // Needs the players that LoadSession spawned. In a time trial it also brings the first starter
    // onto the ramp.
    LineUpRiders();
    AddRaceConvoy(racing);
    // The broadcast runs the race's pictures until the player takes a camera.
    if (CameraManager* cameras = CameraManager::Instance())
        cameras->TVMode = true;
    // ResetRiderLists chose the team view before the load. The final choice has to wait until now,
    // because it looks for spawned players of the career team. A time trial shows all riders.
    SetRidersFilter(*racing, racing->discipline != Kelm::Discipline::TimeTrial);
    // The start sheet learns of the roll-out; no receiver is required.
    Engine::Handle<World> self = SelfAs<World>();
    racing->onSessionStarted.push_back([self] {
        if (World* world = self.Get(); world && world->ui)
            world->ui->gameObject->BroadcastMessage("SessionStarted");
    });
}

// Nothing follows the load: there is no line-up or roll-out online, and SessionLoaded starts the
// timer of a free ride itself.
Engine::Routine World::LoadOnlineFreeRide(std::shared_ptr<Kelm::SessionTraining> training) {
    co_await StartRoutine(LoadSession(training, {}));
}

Engine::Routine World::LoadOnlineRacingSession(std::shared_ptr<Kelm::SessionRacing> racing) {
    ResetRiderLists();
    co_await StartRoutine(LoadSession(racing, {}));
    if (session != racing)
        co_return;
    SetRidersFilter(*racing, racing->discipline != Kelm::Discipline::TimeTrial);
}

void World::ResetRiderLists() {
    if (RideScreens* screens = RideScreens::Current()) {
        screens->SetRidersFilter(RidersMenuFilter::Team);
        screens->HideControlButtons();
        screens->ResetPointsPanel();
    }
}

// Brings the start menu scene into line with the wanted state, unloading it for a ride and loading
// it for the menus. If the scene is already as wanted, there is no operation and no wait.
Engine::Routine World::SwitchInGame(bool ig) {
    SetInGame(ig);
    Engine::SceneManager& scenes = gameObject->Owner().Scenes();
    const bool loaded = scenes.GetSceneByName(StartMenuScene) != nullptr;
    std::shared_ptr<Engine::AsyncOperation> operation;
    if (ig && loaded)
        operation = scenes.UnloadSceneAsync(StartMenuScene);
    else if (!ig && !loaded && scenes.HasScene(StartMenuScene))
        operation = scenes.LoadSceneAsync(StartMenuScene);
    if (operation)
        co_await Engine::WaitUntil{[operation] { return operation->isDone || operation->failed; }};
    // The menus are the active scene again, as at start-up.
    if (!ig && scenes.GetSceneByName(StartMenuScene) != nullptr)
        scenes.SetActiveScene(StartMenuScene);
    // Comes after the wait, when the scene change is over and not still in progress.
    if (Vendor* store = Vendor::Instance())
        store->ClearPoolUnused();
}

// Both arguments are taken by value because the routine lives on across many frames, longer than a
// caller's temporaries would. An empty rider list is valid: the loop is skipped and the rest of
// the setup still runs.
Engine::Routine World::LoadSession(std::shared_ptr<Kelm::Session> loading,
                                   std::vector<std::shared_ptr<Kelm::Rider>> riders) {
    co_await StartRoutine(SwitchInGame(true));
    if (session != loading)
        co_return;
    Engine::Handle<GameSpline> routeSpline;
    if (loading->route)
        routeSpline = CreateSpline(*loading->route, loading->runinLength, loading->Loops());
    // Covers a session without a route as well as a spline that could not be built.
    if (!routeSpline) {
        FailRide("The route spline of the ride could not be built");
        co_return;
    }
    // The spline has to be in the session before the first rider is spawned, because
    // AddCampaignRider hands it to the rider's controller.
    loading->spline = routeSpline;
    loading->followSpline = routeSpline;
    loading->originSpline = routeSpline;

    std::shared_ptr<Kelm::Team> careerTeam = CareerTeam();
    loading->myStaffScore = careerTeam ? careerTeam->StaffScoreNormalized() : 0.0f;
    loading->intensityCoeff = GameRandom::Range(0.95f, 1.0f);
    Engine::Log::Info("Current thread: {} , main thread: {}",
                      std::hash<std::thread::id>{}(std::this_thread::get_id()),
                      std::hash<std::thread::id>{}(gameObject->Owner().MainThreadId()));

    const Vendor* store = Vendor::Instance();
    auto racing = std::dynamic_pointer_cast<Kelm::SessionRacing>(loading);
    // The 0 is only a filler: race numbers are read and written only when hasSeason is true.
    const int season =
        (store && store->myPlayerData) ? store->myPlayerData->campaign.currentSeason : 0;
    const bool hasSeason =
        store && store->myPlayerData && store->myPlayerData->campaign.CurrentSeason() != nullptr;
    for (const std::shared_ptr<Kelm::Rider>& rider : riders) {
        // One missing record fails the whole ride; it does not start with a rider less.
        if (!rider) {
            FailRide("A rider of the ride has no record");
            co_return;
        }
        Engine::Handle<Player> player = AddCampaignRider(rider);
        if (!player) {
            FailRide("The rider " + rider->id + " could not be spawned");
            co_return;
        }
        loading->players.push_back(player);
        loading->PublishWorkerInputs();
        // A number below 1 means that the rider has none for this race yet. It then gets its place
        // in the spawn order, counted after the push above, so the third rider spawned gets 3.
        // Numbers from 1 up are kept.
        if (racing && racing->race && !loading->online && hasSeason &&
            rider->GetRaceNumberForRace(*racing->race, season) < 1) {
            rider->SetRaceNumberForRace(*racing->race, season,
                                        static_cast<int>(loading->players.size()));
        }
        // Each team enters the list once, at the point where its first rider is spawned.
        if (std::find(loading->teams.begin(), loading->teams.end(), player->team) ==
            loading->teams.end())
            loading->teams.push_back(player->team);
        // Waiting a frame after each rider spreads the spawning, so 100 riders take at least 100
        // frames. The session can change in any of them, hence the check that follows.
        co_await Engine::NextFrame{};
        if (session != loading)
            co_return;
    }
    // The totals and groupings are taken only when all riders are in. The time-trial ramp later
    // uses playersTotal to close its starts, and the ride begins with everyone in a single bunch.
    loading->playersTotal = static_cast<int>(loading->players.size());
    loading->teamsTotal = static_cast<int>(loading->TeamsSorted().size());
    loading->hasOpponents = loading->GetHasOpponents();
    loading->SetPlayersSorted(loading->players);
    loading->SetBunches({std::make_shared<Kelm::Bunch>(loading->players)});
    AddCars();
    AddRoadFurniture();

    // The roll-out menu is for offline rides only, as RollOut does nothing for an online session.
    if (!loading->online) {
        if (MenuScreens* menus = MenuScreens::Main()) {
            menus->ShowMenu("Rollout");
            if (Engine::GameObject* rollout = menus->GetMenu("Rollout")) {
                const bool training = loading->type == Kelm::SessionType::Training;
                SetRolloutGroup(*rollout, "StartTrainingButton", training);
                SetRolloutGroup(*rollout, "StartRacingButton", !training);
            }
        }
        WaitingForPlayerReady = false;
    }
    SetupWeather();
    SessionLoaded();
    // The worker is started last, when players, bunches and spline are all in place.
    StartSessionWorker();
}

// Returns an empty handle if the template cannot be made or has no Player; in the second case the
// half-made object is destroyed first, so it does not stay in the scene.
Engine::Handle<Player> World::AddCampaignRider(const std::shared_ptr<Kelm::Rider>& rider) {
    Engine::SceneManager& scenes = gameObject->Owner().Scenes();
    Engine::Handle<Engine::GameObject> made = scenes.Instantiate(RiderTemplate);
    if (!made)
        return {};
    Engine::Handle<Player> player = made->GetComponent<Player>();
    if (!player) {
        Engine::Log::Error("The rider template has no Player");
        made->Owner().Destroy(*made);
        return {};
    }
    // Both sides are shared pointers, so this asks for the very same record and not for an equal
    // id.
    if (session && session->rider == rider) {
        made->name = Player::MyPlayerName;
        // The session's own rider: its power source is the trainer, not its physiology.
        session->myPlayer = player;
        session->myPlayerGob = made;
    }
    const Vendor* store = Vendor::Instance();
    std::shared_ptr<Kelm::Team> team =
        (store != nullptr && !rider->teamId.empty()) ? store->GetTeam(rider->teamId) : nullptr;
    RideScreens* screens = RideScreens::Current();
    player->IdentifyAs(rider, team, session ? session->discipline : Kelm::Discipline::Road,
                       screens ? screens->MakeNametag(player) : Engine::Handle<RiderNametag>());
    // Every rider stands at the start of the route until the line-up gives it a place.
    if (session && !session->online)
        player->SetTriggersLive(false);
    if (RiderController* controller = player->riderController.Get(); controller && session)
        controller->SetupMouse(session->spline);
    return player;
}

void World::SessionLoaded() {
    // With loadAllImpostersOnStart set, streamingEnabled is left as it was.
    if (auto* streaming = Kelm::Terrain::TerrainStreaming::Instance();
        streaming != nullptr && !streaming->loadAllImpostersOnStart)
        streaming->streamingEnabled = true;
    // Online, the route goes to the server, and once it holds it the player rides it there
    // too, so the others (and whoever joins later) put this rider on it.
    if (session && session->online && session->spline)
        PublishOwnSpline(session->spline, [](const std::string& checksum) {
            if (OnlineRideSender* sender = OnlineRideSender::Current())
                sender->SendJoinSpline(checksum, 0.0f, true);
        });
    pointGraph = PointGraphManager::Instance;
    PodiumActive = false;
    NametagsShowing = 0;
    // RollOut, which starts the clock of an offline ride, returns at once online, so the timer of
    // a free ride is started here.
    if (session && session->online && session->onlineFreeRide)
        session->StartTimer();
}
