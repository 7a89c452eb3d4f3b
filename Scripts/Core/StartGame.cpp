/*
 * Runs the boot as one routine that can span several frames: the canvas goes first, the menu scene
 * is loaded and made active, and only then is the content manager asked to begin.
 */
#include "Scripts/Core/StartGame.h"

#include "Scripts/Core/RemoteAssetManager.h"

void StartGame::Reflect(Engine::TypeBuilder<StartGame>& t) {
    t.Field("defaultCanvas", &StartGame::defaultCanvas);
}

void StartGame::Start() {
    StartRoutine(Boot());
}

Engine::Routine StartGame::Boot() {
    Engine::Runtime& runtime = gameObject->Owner();
    if (Engine::GameObject* canvas = defaultCanvas.Get())
        runtime.Destroy(*canvas);
    auto load = runtime.Scenes().LoadSceneAsync("StartMenu", Engine::LoadSceneMode::Additive);
    // Checked in the same step as the request: a load that completes at once needs no wait.
    while (!load->isDone)
        co_await Engine::NextFrame{};
    // A failed load ends the boot here, so no content pass is requested and this component stays.
    if (load->failed) {
        Engine::Log::Error("The start menu could not be loaded: {}", load->error);
        co_return;
    }
    runtime.Scenes().SetActiveScene("StartMenu");
    if (RemoteAssetManager* assets = RemoteAssetManager::Instance()) {
        assets->LoadRemoteAssetsDelayed();
    } else {
        Engine::Log::Warning("No content manager in the base scene");
    }
    // Comes last, when the routine needs nothing more from this object.
    runtime.Destroy(*this);
}

TAVRIN_REGISTER_COMPONENT(StartGame);
