// Leaving a ride: the ride's scenes go, the start menu comes back, the session is dropped.
#include <algorithm>

#include "Scripts/Core/Vendor.h"
#include "Scripts/UI/GameUI.h"
#include "Scripts/World/World.h"

namespace {

constexpr const char* BaseScene = "Game";
constexpr const char* StartMenuScene = "StartMenu";

// Scenes the ride brought: the world scene and its terrain tiles, never the base scene or
// the start menu.
bool IsRideScene(const Engine::SceneInfo& scene) {
    return !scene.persistent && !scene.unloading && scene.name != BaseScene &&
           scene.name != StartMenuScene;
}

}  // namespace

void World::FailRide(const std::string& message) {
    Engine::Log::Error("{}", message);
    if (GameUI* menus = GameUI::Instance()) {
        menus->HideLoading();
        menus->Notice(RideFailedNotice + "\n" + message);
    }
    // Called from inside the load routines: they see the session gone and stop by themselves.
    if (!unloading)
        gameUnload = StartRoutine(UnloadGame());
}

void World::QuitGame(std::function<void()> onReturned) {
    if (unloading) {
        Engine::Log::Warning("The ride is already being left");
        return;
    }
    if (onReturned)
        onReturnedToStartMenu = std::move(onReturned);
    StopRoutine(worldSceneLoad);
    StopRoutine(sessionLoad);
    gameUnload = StartRoutine(UnloadGame());
}

Engine::Routine World::UnloadGame() {
    unloading = true;
    SceneLoading = false;
    WaitingForTerrainsReady = false;
    WaitingForPlayerReady = false;
    PodiumActive = false;
    if (session)
        session->StopWorkerThread();
    session.reset();
    trainingSession.reset();
    racingSession.reset();
    gameObject->BroadcastMessage("OnUnloadGame");

    // Terrain tiles still on their way arrive after the first pass: repeat until none is left.
    Engine::SceneManager& scenes = gameObject->Owner().Scenes();
    for (int pass = 0; pass < 4; ++pass) {
        std::vector<std::shared_ptr<Engine::AsyncOperation>> operations;
        for (const Engine::SceneInfo& scene : scenes.LoadedScenes()) {
            if (IsRideScene(scene))
                operations.push_back(scenes.UnloadSceneAsync(scene.name));
        }
        if (operations.empty())
            break;
        co_await Engine::WaitUntil{[operations] {
            return std::all_of(operations.begin(), operations.end(),
                               [](const auto& op) { return !op || op->isDone || op->failed; });
        }};
        co_await Engine::NextFrame{};
    }
    remotePlayersById.clear();
    splineStore.clear();
    SetRouteSplines({});
    junctionOptions.clear();
    sceneRemoteAssetBundles.clear();
    currentSceneRemoteAssetBundle.reset();
    co_await StartRoutine(SwitchInGame(false));
    unloading = false;
    if (GameUI* menus = GameUI::Instance())
        menus->HideLoading();
    OnReturnedToStartMenu();
}
