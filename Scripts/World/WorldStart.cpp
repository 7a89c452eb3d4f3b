// Starting a ride: the start operations and the load of the ride's world scene.
#include <algorithm>
#include <cctype>
#include <filesystem>

#include "Scripts/Content/Map.h"
#include "Scripts/Content/Race.h"
#include "Scripts/Content/Route.h"
#include "Scripts/Content/Team.h"
#include "Scripts/Content/Workout.h"
#include "Scripts/Core/RemoteAsset.h"
#include "Scripts/Core/RemoteAssetBundle.h"
#include "Scripts/Core/RemoteAssetManager.h"
#include "Scripts/Core/Vendor.h"
#include "Scripts/Routes/TerrainStreaming.h"
#include "Scripts/World/MenuScreens.h"
#include "Scripts/World/World.h"

namespace {

// Every format other than Road is ridden as a time trial, so a new format would become one too
// unless it is handled here.
Kelm::Discipline DisciplineOf(const Kelm::Race& race) {
    return race.format == Kelm::RaceFormat::Road ? Kelm::Discipline::Road
                                                 : Kelm::Discipline::TimeTrial;
}

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

}  // namespace

// The common gate of the start methods, passed before any of them stores a session. A ride already
// under way is only logged; a missing map or route is also shown to the player. When both are
// missing, the map is named.
bool World::CanStartRide(const Kelm::Map* map, const Kelm::Route* route) {
    if (session || unloading) {
        Engine::Log::Warning("A ride is already starting or running; the new start is refused");
        return false;
    }
    std::string refusal;
    if (map == nullptr)
        refusal = "This ride has no map.";
    else if (route == nullptr)
        refusal = "This ride has no route.";
    if (refusal.empty())
        return true;
    Engine::Log::Warning("Ride not started: {}", refusal);
    if (MenuScreens* menus = MenuScreens::Main())
        menus->Notice(refusal);
    return false;
}

// The last step of every start. The route must not be null, which CanStartRide has checked, and
// the caller has already stored the ride as its racing or training session.
void World::BeginSession(const std::shared_ptr<Kelm::Session>& started) {
    started->worldScene = started->route->GetWorldScene();
    // Set before the two calls below: TakeTeamSnapshot writes into the current session, and the
    // load routine remembers it as the ride it belongs to.
    session = started;
    TakeTeamSnapshot();
    worldSceneLoad = LoadWorldScene(started->worldScene);
}

void World::BeginOnlineSession(const std::shared_ptr<Kelm::Session>& started,
                               const std::string& fromMenu, float runinLength) {
    started->fromMenu = fromMenu;
    started->online = true;
    started->runinLength = runinLength;
    // Without a link the ride begins with no rider of its own, so readers of `rider` have to
    // expect null.
    started->rider = onlineLink ? onlineLink->OwnOnlineRider() : nullptr;
    BeginSession(started);
}

std::shared_ptr<Kelm::SessionRacing> World::StartRacing(
    std::shared_ptr<Kelm::Race> race, std::shared_ptr<Kelm::Rider> rider,
    std::vector<std::shared_ptr<Kelm::Rider>> riders, float timeOfDay, Kelm::Weather weather,
    float windSpeed, float windAngle, float difficultyPowerMult, float selfPowerBuff,
    float runinLength) {
    // The race is checked here because its map and route are read further down, before
    // CanStartRide can judge them. The message names the missing race first, even when a ride is
    // also running.
    if (session || unloading || !race) {
        Engine::Log::Warning("{}", race ? "A ride is already starting or running; the new "
                                          "start is refused"
                                        : "Ride not started: no race");
        return nullptr;
    }
    // In a campaign the race needs an id, a store and a team that the store knows. Otherwise the
    // start snapshot would be null, and RaceReturn would not treat the ride as a career race.
    if (gameMode == GameMode::Campaign) {
        const std::string careerTeamId = Kelm::Session::CareerTeamId();
        const Vendor* store = Vendor::Instance();
        if (careerTeamId.empty() || store == nullptr || !store->GetTeam(careerTeamId)) {
            Engine::Log::Warning("Ride not started: no career team");
            if (MenuScreens* menus = MenuScreens::Main())
                menus->Notice("A career race needs a career team.");
            return nullptr;
        }
    }
    std::shared_ptr<Kelm::Map> map = Kelm::Race::FindMap(race->mapId);
    std::shared_ptr<Kelm::Route> route = race->route();
    // Looks at the running ride a second time, which does no harm, and adds the check of the map
    // and route just found.
    if (!CanStartRide(map.get(), route.get()))
        return nullptr;
    auto racing = std::make_shared<Kelm::SessionRacing>(
        map, route, DisciplineOf(*race), std::move(riders), timeOfDay, weather, race);
    racing->fromMenu = "Racing";
    racing->difficultyPowerMult = difficultyPowerMult;
    racing->selfPowerMult = selfPowerBuff;
    racing->rider = std::move(rider);
    racing->runinLength = runinLength;
    racing->windSpeed = windSpeed;
    racing->windAngle = windAngle;
    // Stored before the session begins, because the gel check and the return after the ride go
    // through racingSession and not through the general session.
    racingSession = racing;
    BeginSession(racing);
    return racing;
}

std::shared_ptr<Kelm::SessionTraining> World::StartTraining(
    std::shared_ptr<Kelm::Workout> workout, std::shared_ptr<Kelm::Map> map,
    std::shared_ptr<Kelm::Route> route, Kelm::Discipline discipline,
    std::shared_ptr<Kelm::Rider> rider, std::vector<std::shared_ptr<Kelm::Rider>> companions,
    float timeOfDay, Kelm::Weather weather, float windSpeed, float windAngle) {
    if (!CanStartRide(map.get(), route.get()))
        return nullptr;
    // Remembered before the workout is dropped and the arguments are moved from below. The set-up
    // thus keeps the choice of no workout as it was made, along with the full list of companions.
    lastTrainingSetup = Kelm::TrainingSetup{workout,    map,       route,   discipline, rider,
                                            companions, timeOfDay, weather, windSpeed,  windAngle};
    // A workout with this id means riding without one. Null then makes UpdateWorkoutSession return
    // at once, so no blocks are tracked and no completion is asked about.
    if (workout && workout->id == Kelm::Workout::NoWorkoutId)
        workout.reset();
    auto training = std::make_shared<Kelm::SessionTraining>(
        std::move(workout), map, route, discipline, std::move(companions), timeOfDay, weather);
    training->fromMenu = "Training";
    training->rider = std::move(rider);
    training->windSpeed = windSpeed;
    training->windAngle = windAngle;
    // QuitSession compares this pointer with the session to tell a training ride from a race, so
    // both have to name the same object.
    trainingSession = training;
    BeginSession(training);
    return training;
}

std::shared_ptr<Kelm::SessionTraining> World::StartFreeRide(std::shared_ptr<Kelm::Workout> workout,
                                                            std::shared_ptr<Kelm::Map> map,
                                                            std::shared_ptr<Kelm::Route> route,
                                                            Kelm::Discipline discipline,
                                                            float timeOfDay,
                                                            Kelm::Weather weather) {
    // A free ride is an online ride with a run-in of 0. A refused start comes back as null.
    std::shared_ptr<Kelm::SessionTraining> ride = StartOnlineRide(
        std::move(workout), std::move(map), std::move(route), 0, discipline, timeOfDay, weather);
    // Set only after the session has begun and its load was started, so nothing on that path may
    // rely on the flag.
    if (ride)
        ride->onlineFreeRide = true;
    return ride;
}

std::shared_ptr<Kelm::SessionTraining> World::StartOnlineRide(
    std::shared_ptr<Kelm::Workout> workout, std::shared_ptr<Kelm::Map> map,
    std::shared_ptr<Kelm::Route> route, float runinLength, Kelm::Discipline discipline,
    float timeOfDay, Kelm::Weather weather) {
    if (!CanStartRide(map.get(), route.get()))
        return nullptr;
    if (workout && workout->id == Kelm::Workout::NoWorkoutId)
        workout.reset();
    // The rider list is empty: an online ride is given no companions at its start.
    auto ride = std::make_shared<Kelm::SessionTraining>(std::move(workout), map, route, discipline,
                                                        std::vector<std::shared_ptr<Kelm::Rider>>{},
                                                        timeOfDay, weather);
    trainingSession = ride;
    BeginOnlineSession(ride, "DashboardMultiplayer", runinLength);
    return ride;
}

std::shared_ptr<Kelm::SessionRacing> World::StartOnlineRacing(std::shared_ptr<Kelm::Race> race,
                                                              float timeOfDay,
                                                              Kelm::Weather weather,
                                                              float runinLength) {
    // Needed before the map and route are looked up, as both come from the race.
    if (!race) {
        Engine::Log::Warning("Ride not started: no race");
        return nullptr;
    }
    std::shared_ptr<Kelm::Map> map = Kelm::Race::FindMap(race->mapId);
    std::shared_ptr<Kelm::Route> route = race->route();
    if (!CanStartRide(map.get(), route.get()))
        return nullptr;
    auto racing = std::make_shared<Kelm::SessionRacing>(map, route, DisciplineOf(*race),
                                                        std::vector<std::shared_ptr<Kelm::Rider>>{},
                                                        timeOfDay, weather, race);
    // Unlike StartRacing, this sets no wind and no power multipliers and does not ask for a career
    // team.
    racingSession = racing;
    BeginOnlineSession(racing, "Racing", runinLength);
    return racing;
}

void World::TakeTeamSnapshot() {
    if (!session)
        return;
    const Vendor* store = Vendor::Instance();
    const std::string careerTeamId = Kelm::Session::CareerTeamId();
    std::shared_ptr<Kelm::Team> team =
        (store != nullptr && !careerTeamId.empty()) ? store->GetTeam(careerTeamId) : nullptr;
    // A clone, not the store's own object, so it keeps the team as it was at the start while the
    // store's team may change during the ride. Null means that there is no career team.
    session->teamStartSnapshot = team ? std::make_shared<Kelm::Team>(team->Clone()) : nullptr;
}

Engine::RoutineHandle World::LoadWorldScene(Kelm::WorldScene worldScene) {
    return StartRoutine(WorldSceneRoutine(std::move(worldScene)));
}

std::string World::FindScenePathInBundle(const std::vector<std::string>& scenePaths,
                                         const std::string& sceneIdentifier) {
    // Only the file name counts, without folder, extension or case: "Scenes/Alps.unity" is found
    // by "alps". The first match is returned with its path as written, and an empty string means
    // none.
    const std::string wanted = Lower(sceneIdentifier);
    for (const std::string& path : scenePaths) {
        if (Lower(std::filesystem::path(path).stem().string()) == wanted)
            return path;
    }
    return "";
}

Engine::Routine World::WorldSceneRoutine(Kelm::WorldScene worldScene) {
    // The ride that this load is for. If another takes its place during the load, the routine
    // stops without touching the newer one.
    const std::shared_ptr<Kelm::Session> owner = session;
    if (MenuScreens* menus = MenuScreens::Main())
        menus->Loading("Loading " + worldScene.name);
    // The flags are raised before the first wait, so whoever looks at them during the load sees it
    // as unfinished from the start.
    SceneLoading = true;
    WaitingForTerrainsReady = true;
    WaitingForPlayerReady = true;
    sceneLoadingSince = Engine::Time::UnscaledTime();
    // Emptied first, because the loader only appends and the front entry is later taken as this
    // scene's bundle. Leftovers would make the previous ride's bundle the current one.
    sceneRemoteAssetBundles.clear();
    currentSceneRemoteAssetBundle.reset();
    co_await Engine::WaitForSeconds{0.5f};

    // The inner routine reports through this shared text. It is shared so that it lives as long as
    // either routine needs it; empty means success.
    auto error = std::make_shared<std::string>();
    co_await StartRoutine(LoadSceneFromBundleOrLocal(worldScene.sceneId, true, false, error));
    if (session != owner)
        co_return;
    if (!error->empty()) {
        // Without a ride there is nothing to fail, and the load just ends.
        if (owner)
            FailRide(*error);
        co_return;
    }
    // Terrain scenes are later taken from this bundle. A world loaded locally adds none, so it
    // stays null and the terrain is looked for locally as well.
    if (!sceneRemoteAssetBundles.empty())
        currentSceneRemoteAssetBundle = sceneRemoteAssetBundles.front();
    co_await Engine::WaitForSeconds{3.0f};

    LoadJunctionOptions();
    LoadRouteSplines();
    // Set after the junctions and splines are loaded, so a ride marked ready already has its
    // route.
    if (session)
        session->ready = true;
    // With no terrain streaming in the scene there is no terrain to wait for, so the wait is ended
    // here.
    if (Kelm::Terrain::TerrainStreaming::Instance() == nullptr)
        WaitingForTerrainsReady = false;
}

Engine::Routine World::LoadSceneFromBundleOrLocal(std::string sceneId, bool makeActive,
                                                  bool isTerrain,
                                                  std::shared_ptr<std::string> error) {
    // Every path below that does not reach the end leaves its message here.
    *error = "The world scene '" + sceneId + "' could not be loaded";
    Engine::SceneManager& scenes = gameObject->Owner().Scenes();
    std::shared_ptr<RemoteAssetBundle> bundle;
    RemoteAssetManager* remote = RemoteAssetManager::Instance();
    // A terrain shares the bundle of the world scene. Any other scene is looked up by its own key:
    // the id "Alps" is searched for as "Scenes_Alps".
    if (isTerrain) {
        bundle = currentSceneRemoteAssetBundle;
    } else {
        const auto found = remote ? remote->AssetsRemote.find("Scenes_" + sceneId)
                                  : decltype(remote->AssetsRemote.end()){};
        // The null test has to come first: without a manager `found` is an empty iterator and must
        // not be compared.
        if (remote == nullptr || found == remote->AssetsRemote.end()) {
            Engine::Log::Info("Scene '{}' not found in remote assets. Assuming local.", sceneId);
        } else {
            // The asset holds its bundle weakly. If the bundle is gone, this is logged and the
            // local scenes are tried.
            bundle = found->second->RemoteAssetBundle.lock();
            if (!bundle)
                Engine::Log::Error("RemoteAsset '{}' has no associated bundle.",
                                   found->second->name);
        }
    }
    bool loaded = false;
    if (bundle && remote != nullptr) {
        if (!bundle->Loaded) {
            Engine::Log::Info("Scene is in AssetBundle and not yet loaded: {}", bundle->name);
            co_await remote->LoadAssetBundle(bundle, false);
        }
        Engine::ContentBundle* opened = bundle->OpenBundle();
        const std::vector<std::string> paths =
            opened ? opened->GetAllScenePaths() : std::vector<std::string>{};
        // A bundle that could not be opened or has no scenes falls through to the local load. One
        // that has scenes, but not this one, is an error and ends the load.
        if (!paths.empty()) {
            const std::string path = FindScenePathInBundle(paths, sceneId);
            if (path.empty()) {
                *error = "Scene '" + sceneId + "' not found in bundle '" + bundle->name + "'";
                Engine::Log::Error("{}", *error);
                co_return;
            }
            const std::string fileName = std::filesystem::path(path).stem().string();
            Engine::Log::Info("Loading remote scene: {} from path {}", fileName, path);
            // Each bundle is listed once, even when several scenes come from it.
            if (std::find(sceneRemoteAssetBundles.begin(), sceneRemoteAssetBundles.end(), bundle) ==
                sceneRemoteAssetBundles.end())
                sceneRemoteAssetBundles.push_back(bundle);
            auto operation = opened->LoadSceneAsync(scenes, fileName);
            // Waits for either flag, since waiting for isDone alone could go on for ever after a
            // failure.
            co_await Engine::WaitUntil{
                [operation] { return operation->isDone || operation->failed; }};
            // The details go to the log, while the caller gets the general message set at the top.
            if (operation->failed) {
                Engine::Log::Error("{}", operation->error);
                co_return;
            }
            co_await Engine::WaitForEndOfFrame{};
            loaded = true;
        }
    }
    if (!loaded) {
        Engine::Log::Info("Loading local scene: {}", sceneId);
        // The id comes from a record: it is only ever a key of the scene index.
        if (!scenes.HasScene(sceneId)) {
            *error = "[LoadScene] Can't load '" + sceneId + "'. Is it in Build Settings?";
            Engine::Log::Error("{}", *error);
            co_return;
        }
        auto operation = scenes.LoadSceneAsync(sceneId);
        co_await Engine::WaitUntil{[operation] { return operation->isDone || operation->failed; }};
        if (operation->failed) {
            Engine::Log::Error("{}", operation->error);
            co_return;
        }
    }
    // Becomes active only once it is loaded, whether from a bundle or locally. The terrain way can
    // leave this out by passing false.
    if (makeActive && !scenes.SetActiveScene(sceneId)) {
        *error = "[LoadScene] Loaded scene '" + sceneId +
                 "' is not valid. Something unexpected happened.";
        Engine::Log::Error("{}", *error);
        co_return;
    }
    // Clearing the message is what reports success, so each early return above counts as a
    // failure.
    error->clear();
}

std::optional<Engine::RoutineHandle> World::LoadScene(const std::string& sceneId,
                                                      const std::string& displayName,
                                                      std::function<void()> onFinish,
                                                      const std::string& messageLoad) {
    return LoadSceneDelayed(sceneId, displayName, std::move(onFinish), 0.5f, messageLoad);
}

std::optional<Engine::RoutineHandle> World::LoadSceneDelayed(const std::string& sceneId,
                                                             const std::string& displayName,
                                                             std::function<void()> onFinish,
                                                             float delay,
                                                             const std::string& messageLoad) {
    // One load of this kind runs at a time. A second request is dropped, not queued, and the
    // caller sees this from the empty result.
    if (genericLoadRunning)
        return std::nullopt;
    std::string message = messageLoad;
    // A given message wins. Otherwise the name "Alps" gives "Loading Alps..." and an empty name
    // just "Loading".
    if (message.empty())
        message = displayName.empty() ? "Loading" : "Loading " + displayName + "...";
    // Raised here and not inside the routine, so a second call is refused from this moment on.
    genericLoadRunning = true;
    return StartRoutine(GenericSceneLoad(sceneId, std::move(message), std::move(onFinish), delay));
}

Engine::Routine World::GenericSceneLoad(std::string sceneId, std::string message,
                                        std::function<void()> onFinish, float delay) {
    // The message "NONE" loads without touching the loading screen, neither showing nor hiding it.
    const bool shown = message != "NONE";
    MenuScreens* menus = MenuScreens::Main();
    if (shown && menus != nullptr)
        menus->Loading(message);
    co_await Engine::WaitForSeconds{delay};
    Engine::SceneManager& scenes = gameObject->Owner().Scenes();
    // The id is only ever a key of the scene index.
    if (!scenes.HasScene(sceneId)) {
        Engine::Log::Error("[LoadScene] Can't load '{}'. Is it in Build Settings?", sceneId);
        // The menus are looked up again after the wait, as the ones from before may no longer
        // exist.
        if (shown && (menus = MenuScreens::Main()) != nullptr)
            menus->HideLoading();
        // Lowered on this way out too, or each later load would be refused. `onFinish` is not
        // called here.
        genericLoadRunning = false;
        co_return;
    }
    auto operation = scenes.LoadSceneAsync(sceneId);
    co_await Engine::WaitUntil{[operation] { return operation->isDone || operation->failed; }};
    if (Vendor* store = Vendor::Instance())
        store->ClearPoolUnused();
    if (shown && (menus = MenuScreens::Main()) != nullptr)
        menus->HideLoading();
    // Runs while the flag is still up, so a LoadScene called from inside `onFinish` is refused.
    if (onFinish)
        onFinish();
    genericLoadRunning = false;
}
