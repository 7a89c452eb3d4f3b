/*
 * Fills the handles that start screens keep, leaving those already set alone, and gives such
 * screens the career team or turns the player back.
 */
#include "Scripts/UI/Menus/StartScreenLinks.h"

#include "Scripts/Content/Campaign.h"
#include "Scripts/Content/Team.h"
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
    // The world is optional: a screen that does not need it passes null, as opposed to an empty
    // handle, which asks to be filled.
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

std::shared_ptr<Kelm::Team> StartScreenLinks::CareerTeamOrRefuse(GameUI* startUI, GameUI* ui) {
    const Kelm::Campaign* campaign = Kelm::Campaign::Instance();
    if (auto team = campaign != nullptr ? campaign->team() : nullptr)
        return team;
    // The notice and the step back are independent, so a missing container drops just its own
    // half; the caller gets null either way and must stop.
    if (ui != nullptr)
        ui->Notice(NoCareerTeamNotice);
    if (startUI != nullptr)
        startUI->ShowPreviousMenu();
    return nullptr;
}
