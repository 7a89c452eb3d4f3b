#pragma once

#include "engine/Engine.h"

class GameUI;
class Vendor;
class World;

// The collaborators every screen of the start interface keeps: the store, the world, the
// start interface's container and the global one. Each handle is filled once it can be.
class StartScreenLinks {
public:
    static void Fill(Engine::Handle<Vendor>& vendor, Engine::Handle<World>* world,
                     Engine::Handle<GameUI>& startUI, Engine::Handle<GameUI>& ui);
};
