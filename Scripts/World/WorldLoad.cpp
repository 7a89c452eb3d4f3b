// Loading a session: the start menu out, the route spline and the riders, one a frame.
#include <algorithm>

#include "Scripts/Content/Race.h"
#include "Scripts/Content/Rider.h"
#include "Scripts/Content/Team.h"
#include "Scripts/Core/GameRandom.h"
#include "Scripts/Core/Vendor.h"
#include "Scripts/Riders/RiderController.h"
#include "Scripts/Routes/GameSpline.h"
#include "Scripts/UI/GameUI.h"
#include "Scripts/World/Player.h"
#include "Scripts/World/World.h"

namespace {

constexpr const char* StartMenuScene = "StartMenu";
constexpr const char* RiderTemplate = "RiderNew";

}  // namespace

Engine::Routine World::LoadTrainingSession(std::shared_ptr<Kelm::SessionTraining> training) {
    std::vector<std::shared_ptr<Kelm::Rider>> riders;
    if (training->rider)
        riders.push_back(training->rider);
    riders.insert(riders.end(), training->companions.begin(), training->companions.end());
    Vendor::Shuffle(riders);
    co_await StartRoutine(LoadSession(training, std::move(riders)));
}

Engine::Routine World::LoadRacingSession(std::shared_ptr<Kelm::SessionRacing> racing) {
    co_await StartRoutine(LoadSession(racing, racing->riders));
    if (session != racing)
        co_return;
    if (GameUI* menus = GameUI::Instance())
        menus->HideLoading();
    AddRaceConvoy(racing);
}

Engine::Routine World::SwitchInGame(bool ig) {
    SetInGame(ig);
    Engine::SceneManager& scenes = gameObject->Owner().Scenes();
    if (ig) {
        if (scenes.GetSceneByName(StartMenuScene) != nullptr) {
            auto operation = scenes.UnloadSceneAsync(StartMenuScene);
            co_await Engine::WaitUntil{
                [operation] { return operation->isDone || operation->failed; }};
        }
    } else if (scenes.HasScene(StartMenuScene)) {
        auto operation = scenes.LoadSceneAsync(StartMenuScene);
        co_await Engine::WaitUntil{[operation] { return operation->isDone || operation->failed; }};
    }
    if (Vendor* store = Vendor::Instance())
        store->ClearPoolUnused();
}

Engine::Routine World::LoadSession(std::shared_ptr<Kelm::Session> loading,
                                   std::vector<std::shared_ptr<Kelm::Rider>> riders) {
    co_await StartRoutine(SwitchInGame(true));
    if (session != loading)
        co_return;
    if (!loading->route) {
        FailRide("The ride has no route");
        co_return;
    }
    Engine::Handle<GameSpline> routeSpline =
        CreateSpline(*loading->route, loading->runinLength, loading->Loops());
    if (!routeSpline) {
        FailRide("The route spline of the ride could not be built");
        co_return;
    }
    loading->spline = routeSpline;
    loading->followSpline = routeSpline;

    const Vendor* store = Vendor::Instance();
    const std::string careerTeamId = Kelm::Session::CareerTeamId();
    std::shared_ptr<Kelm::Team> careerTeam =
        (store != nullptr && !careerTeamId.empty()) ? store->GetTeam(careerTeamId) : nullptr;
    loading->myStaffScore = careerTeam ? careerTeam->StaffScoreNormalized() : 0.0f;
    loading->intensityCoeff = GameRandom::Range(0.95f, 1.0f);

    auto racing = std::dynamic_pointer_cast<Kelm::SessionRacing>(loading);
    const int season =
        (store && store->myPlayerData) ? store->myPlayerData->campaign.currentSeason : 0;
    const bool hasSeason =
        store && store->myPlayerData && store->myPlayerData->campaign.CurrentSeason() != nullptr;
    for (const std::shared_ptr<Kelm::Rider>& rider : riders) {
        if (!rider)
            continue;
        Engine::Handle<Player> player = AddCampaignRider(rider);
        if (!player) {
            FailRide("A rider of the ride could not be spawned");
            co_return;
        }
        loading->players.push_back(player);
        if (racing && racing->race && !loading->online && hasSeason &&
            rider->GetRaceNumberForRace(*racing->race, season) < 1) {
            rider->SetRaceNumberForRace(*racing->race, season,
                                        static_cast<int>(loading->players.size()));
        }
        if (std::find(loading->teams.begin(), loading->teams.end(), player->team) ==
            loading->teams.end())
            loading->teams.push_back(player->team);
        co_await Engine::NextFrame{};
        if (session != loading)
            co_return;
    }
    loading->playersTotal = static_cast<int>(loading->players.size());
    loading->teamsTotal = static_cast<int>(loading->TeamsSorted().size());
    loading->hasOpponents = loading->GetHasOpponents();
    auto start = std::make_shared<Kelm::Bunch>();
    start->players = loading->players;
    loading->SetPlayersSorted(loading->players);
    loading->SetBunches({start});
    AddCars();
    AddRoadFurniture();
    if (!loading->online)
        WaitingForPlayerReady = false;
    SetupWeather();
    SessionLoaded();
}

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
    if (session && session->rider == rider) {
        made->name = Player::MyPlayerName;
        session->myPlayer = player;
        session->myPlayerGob = made;
    }
    const Vendor* store = Vendor::Instance();
    std::shared_ptr<Kelm::Team> team =
        (store != nullptr && !rider->teamId.empty()) ? store->GetTeam(rider->teamId) : nullptr;
    player->IdentifyAs(rider, team, session ? session->discipline : Kelm::Discipline::Road, {});
    if (RiderController* controller = player->riderController.Get(); controller && session)
        controller->SetupMouse(session->spline);
    return player;
}

void World::SessionLoaded() {
    PodiumActive = false;
    NametagsShowing = 0;
}
