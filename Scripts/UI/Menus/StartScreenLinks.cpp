#include "Scripts/UI/Menus/StartScreenLinks.h"

#include "Scripts/Core/Vendor.h"
#include "Scripts/UI/GameUI.h"
#include "Scripts/UI/UIService.h"
#include "Scripts/World/World.h"

void StartScreenLinks::Fill(Engine::Handle<Vendor>& vendor, Engine::Handle<World>* world,
                            Engine::Handle<GameUI>& startUI, Engine::Handle<GameUI>& ui) {
    if (!vendor) {
        if (Vendor* store = Vendor::Instance())
            vendor = store->SelfAs<Vendor>();
    }
    if (world != nullptr && !*world) {
        if (World* found = World::Instance())
            *world = found->SelfAs<World>();
    }
    if (!startUI) {
        if (GameUI* start = Kelm::UIService::StartUI())
            startUI = start->SelfAs<GameUI>();
    }
    if (!ui) {
        if (GameUI* global = GameUI::Instance())
            ui = global->SelfAs<GameUI>();
    }
}
