#pragma once

#include "engine/Engine.h"

// Brings the game up on a runtime: the boot hooks, the built-in content index, and the
// base scene "Game", whose boot script then loads the menu scene.
class GameBoot {
public:
    static bool Boot(Engine::Runtime& runtime);
};
