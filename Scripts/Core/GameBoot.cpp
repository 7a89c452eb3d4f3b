#include "Scripts/Core/GameBoot.h"

#include <cstdlib>

bool GameBoot::Boot(Engine::Runtime& runtime) {
    Engine::BootHooks::Instance().RunAll();
    const char* contentDir = std::getenv("TAVRIN_CONTENT_DIR");
    runtime.Scenes().IndexContentFolder(
        contentDir != nullptr && *contentDir != '\0' ? contentDir : TAVRIN_DEFAULT_CONTENT_DIR);
    if (!runtime.Scenes().LoadScene("Game", Engine::LoadSceneMode::Single)) {
        Engine::Log::Error("The base scene could not be loaded");
        return false;
    }
    return true;
}
