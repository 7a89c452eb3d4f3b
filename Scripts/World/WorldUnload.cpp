// Tearing a ride's world down: the ride's scenes go, the start menu comes back, the session
// is dropped.
#include <algorithm>

#include "Scripts/Core/RemoteAssetBundle.h"
#include "Scripts/Core/Vendor.h"
#include "Scripts/Riders/RiderController.h"
#include "Scripts/World/MenuScreens.h"
#include "Scripts/World/Player.h"
#include "Scripts/World/RideScreens.h"
#include "Scripts/World/World.h"
#include "engine/Render/LODGroup.h"
#include "engine/Spline/SplineComponent.h"

namespace {

constexpr const char* BaseScene = "Game";
constexpr const char* StartMenuScene = "StartMenu";
// Terrain tiles still on their way arrive after a pass: a few passes catch them.
constexpr int UnloadPasses = 4;

// Scenes the ride brought: the world scene and its terrain tiles, never the base scene or
// the start menu.
bool IsRideScene(const Engine::SceneInfo& scene) {
    // A scene already on its way out is left out too, so no pass asks for the same unload twice.
    return !scene.persistent && !scene.unloading && scene.name != BaseScene &&
           scene.name != StartMenuScene;
}

// A missing operation and a failed one count as over as well: the waits below test only this, and
// would otherwise hold the unload up for good.
bool Over(const std::shared_ptr<Engine::AsyncOperation>& operation) {
    return !operation || operation->isDone || operation->failed;
}

}  // namespace

// Logs the message, then either shows the notice at once or leaves it to a callback that runs
// after a full unload started here.
void World::FailRide(const std::string& message) {
    Engine::Log::Error("{}", message);
    const std::string shown = RideFailedNotice + "\n" + message;
    MenuScreens* menus = MenuScreens::Main();
    if (menus != nullptr)
        menus->HideLoading();
    // With an unload already running, no second one is started and the session is left for that
    // one to drop.
    if (unloading) {
        if (menus != nullptr)
            menus->Notice(shown);
        return;
    }
    // The unload hides every menu: the notice comes once the start menu is back.
    std::function<void()> then = std::move(onReturnedToStartMenu);
    // The text and any earlier callback are captured by value, because this runs frames later,
    // when the caller's message may be gone. The earlier callback still runs, after the notice.
    onReturnedToStartMenu = [shown, then] {
        if (MenuScreens* ui = MenuScreens::Main())
            ui->Notice(shown);
        if (then)
            then();
    };
    // Called from inside the load routines, which go no further; a ride that never loaded
    // leaves nothing for the result screens.
    StopRoutine(worldSceneLoad);
    StopRoutine(sessionLoad);
    // Done before UnloadGame starts, so that it finds no session: it takes no snapshot and names
    // the active ride scene in its loading text.
    DestroySession();
    gameUnload = StartRoutine(UnloadGame());
}

Engine::Routine World::UnloadGame() {
    // Stays up across every wait below. Meanwhile FailRide starts no further unload and
    // HandOverSessionWorker hands over no step.
    unloading = true;
    SceneLoading = false;
    WaitingForTerrainsReady = false;
    WaitingForPlayerReady = false;
    Engine::Runtime& runtime = gameObject->Owner();
    Engine::SceneManager& scenes = runtime.Scenes();

    // Must come before DestroySession below, which drops the session the snapshot is taken from.
    if (session)
        TakeSessionSnapshot();
    const Engine::SceneInfo* active = scenes.ActiveScene();
    // Copied by name, since the scene's entry may not outlast the waits below. It stays empty when
    // the active scene is not one of the ride's.
    const std::string worldScene = active && IsRideScene(*active) ? active->name : "";
    std::string shownName = session ? session->worldScene.name : "";
    if (shownName.empty())
        shownName = worldScene;
    if (MenuScreens* menus = MenuScreens::Main())
        menus->Loading("Leaving " + shownName);
    // The unscaled clock: a ride left while paused still leaves.
    co_await Engine::WaitForSecondsRealtime{1.0f};

    for (const Engine::Handle<Player>& handle : runtime.FindObjectsOfType<Player>(true)) {
        Player* player = handle.Get();
        if (player == nullptr)
            continue;
        if (RiderController* controller = player->riderController.Get())
            controller->SetEnabled(false);
        player->SetEnabled(false);
        player->gameObject->SetActive(false);
        runtime.Destroy(*player);
    }
    if (MenuScreens* menus = MenuScreens::Main())
        menus->HideAllMenus(true);
    splineStore.clear();
    PodiumActive = false;
    DestroyAllSplines();
    if (RideScreens* screens = RideScreens::Current())
        screens->ResetRiders();
    gameObject->BroadcastMessage("OnUnloadGame");
    // The in-race screens hang under the main menu container, not under the world's object.
    if (MenuScreens* menus = MenuScreens::Main();
        menus != nullptr && !menus->transform->IsChildOf(*transform))
        menus->gameObject->BroadcastMessage("OnUnloadGame");
    // The switch out of the game has to finish before the first scene is unloaded.
    co_await StartRoutine(SwitchInGame(false));

    // Looked up afresh: the scene may have gone, or begun unloading, during the waits since its
    // name was taken.
    if (const Engine::SceneInfo* left = scenes.GetSceneByName(worldScene);
        left != nullptr && IsRideScene(*left)) {
        std::shared_ptr<Engine::AsyncOperation> operation = scenes.UnloadSceneAsync(worldScene);
        co_await Engine::WaitUntil{[operation] { return Over(operation); }};
    }

    // The start menu becomes the active scene before the sweep takes the remaining ride scenes
    // away.
    if (scenes.GetSceneByName(StartMenuScene) != nullptr)
        scenes.SetActiveScene(StartMenuScene);
    co_await StartRoutine(UnloadAllGameScenes());
    co_await Engine::NextFrame{};

    receivedSplineChecksums.clear();
    SetRouteSplines({});
    junctionOptions.clear();
    currentSceneRemoteAssetBundle.reset();
    // The session is kept until here, so the steps above can still reach it. After FailRide it is
    // already empty and this changes nothing.
    DestroySession();
    // Lowered before OnReturnedToStartMenu, so that code run from there sees the unload as
    // finished.
    unloading = false;
    if (MenuScreens* menus = MenuScreens::Main())
        menus->HideLoading();
    OnReturnedToStartMenu();
    if (Vendor* store = Vendor::Instance())
        store->ClearPoolUnused();
}

// Unloads ride scenes pass by pass, then the asset bundles they came with. If a tile arrives while
// pass 0 waits, pass 1 takes it and pass 2 finds nothing and stops; after the fourth pass it goes
// on regardless.
Engine::Routine World::UnloadAllGameScenes() {
    Engine::SceneManager& scenes = gameObject->Owner().Scenes();
    for (int pass = 0; pass < UnloadPasses; ++pass) {
        // Names are gathered first because the scene list can change during the waits, which would
        // upset a loop running over it.
        std::vector<std::string> names;
        for (const Engine::SceneInfo& scene : scenes.LoadedScenes()) {
            if (IsRideScene(scene))
                names.push_back(scene.name);
        }
        if (names.empty())
            break;
        for (const std::string& name : names) {
            std::shared_ptr<Engine::AsyncOperation> operation = scenes.UnloadSceneAsync(name);
            co_await Engine::WaitUntil{[operation] { return Over(operation); }};
        }
        co_await Engine::NextFrame{};
    }
    // Bundles go only after the scene passes, since loaded scenes may still use their assets.
    for (const std::shared_ptr<RemoteAssetBundle>& bundle : sceneRemoteAssetBundles) {
        if (!bundle || !bundle->AssetBundle)
            continue;
        Engine::Log::Info("Unloading asset bundle assets {}", bundle->name);
        bundle->Unload(scenes, true);
    }
    sceneRemoteAssetBundles.clear();
}

void World::DestroyAllSplines() {
    Engine::Runtime& runtime = gameObject->Owner();
    for (const auto& spline : runtime.FindObjectsOfType<Engine::SplineComponent>(true)) {
        if (Engine::SplineComponent* found = spline.Get())
            runtime.Destroy(*found->gameObject);
    }
}

// Lets go of the world's own references only: a session still held in sessionWorkerPending lives
// on until WaitForSessionWorker has taken it.
void World::DestroySession() {
    session.reset();
    trainingSession.reset();
    racingSession.reset();
}

// Passes false where UnloadAllGameScenes passes true, and keeps the list, so the same bundles can
// still be unloaded in full later.
void World::UnloadSceneAssetsUnused() {
    Engine::SceneManager& scenes = gameObject->Owner().Scenes();
    for (const std::shared_ptr<RemoteAssetBundle>& bundle : sceneRemoteAssetBundles) {
        if (!bundle || !bundle->AssetBundle)
            continue;
        Engine::Log::Info("Unloading unused asset bundle assets {}", bundle->name);
        bundle->Unload(scenes, false);
    }
}

// Only the flag changes; the world keeps its reference to the bundle until UnloadGame resets it.
void World::MarkSceneRemoteAssetBundleNotLoaded() {
    if (currentSceneRemoteAssetBundle)
        currentSceneRemoteAssetBundle->Loaded = false;
}

void World::DestroyEnvironmentTools() {
    Engine::Runtime& runtime = Engine::Runtime::Current();
    // Each name is looked up on its own, so one missing object does not keep the other from being
    // destroyed.
    for (const char* name : {EnvironmentRuntimeName, EnvironmentToolsName}) {
        if (Engine::Handle<Engine::GameObject> found = runtime.Find(name))
            runtime.Destroy(*found);
    }
}

// Pins every group found under root to level 0, the most detailed one.
void World::ForceHighestLOD(Engine::GameObject& root) {
    for (const auto& group : root.GetComponentsInChildren<Engine::LODGroup>(true)) {
        if (Engine::LODGroup* lod = group.Get())
            lod->ForceLOD(0);
    }
}
