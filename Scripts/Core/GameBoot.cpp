/*
 * Runs the boot hooks first, then indexes the content folder and loads the base scene, whose
 * failure makes Boot return false.
 */
#include "Scripts/Core/GameBoot.h"

#include "engine/Services/ContentIndex.h"

bool GameBoot::Boot(Engine::Runtime& runtime) {
    Engine::BootHooks::Instance().RunAll();
    runtime.Scenes().IndexContentFolder(Engine::ContentIndex::DefaultRoot());
    if (!runtime.Scenes().LoadScene("Game", Engine::LoadSceneMode::Single)) {
        Engine::Log::Error("The base scene could not be loaded");
        return false;
    }
    return true;
}
