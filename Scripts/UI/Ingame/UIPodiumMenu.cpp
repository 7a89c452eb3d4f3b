/*
 * Decides, once per OnShowMenuPodium message, whether the button at GCButtonPath is shown. The
 * world's current session must be its racing session, IsLastStage must hold for it, and the
 * official podium must not already be in GC mode. Nothing is polled here, so a later change of
 * podium mode reaches the button only with the next message.
 */
#include "Scripts/UI/Ingame/UIPodiumMenu.h"

#include <stdexcept>

#include "Scripts/Content/Race.h"
#include "Scripts/UI/GameUI.h"
#include "Scripts/World/Podium.h"
#include "Scripts/World/SessionRacing.h"
#include "Scripts/World/World.h"
#include "engine/UI/UI.h"

TAVRIN_REGISTER_COMPONENT(UIPodiumMenu);
TAVRIN_SCREEN_CONTRACT(UIPodiumMenu);

void UIPodiumMenu::Reflect(Engine::TypeBuilder<UIPodiumMenu>& t) {
    t.Message("OnShowMenuPodium", &UIPodiumMenu::OnShowMenuPodium);
}

std::vector<ScreenPath> UIPodiumMenu::RequiredPaths(const UIPodiumMenu&) {
    return {Requires<Engine::CanvasGroup>(GCButtonPath), Requires<Engine::Button>(GCButtonPath)};
}

bool UIPodiumMenu::IsLastStage(const Kelm::SessionRacing& session) {
    const std::shared_ptr<Kelm::RaceStage> stage = session.stage();
    const std::shared_ptr<Kelm::Race> root = session.RootRace();
    // A race that is its own root is no stage of anything, so it is ruled out before stages are
    // counted.
    if (!stage || !root || root.get() == session.race.get())
        return false;
    // Reading the stages links each to the race that holds it.
    root->Stages();
    try {
        return stage->StageNumber() == root->StageCount();
    } catch (const std::runtime_error&) {
        // A stage its race no longer lists is no stage of it.
        return false;
    }
}

void UIPodiumMenu::OnShowMenuPodium() {
    Engine::Transform* found = transform->Find(GCButtonPath);
    Engine::CanvasGroup* button =
        found ? found->gameObject->GetComponent<Engine::CanvasGroup>().Get() : nullptr;
    if (button == nullptr)
        return;
    const World* world = World::Instance();
    // The racing session counts only while it is also the current one; otherwise racing stays null
    // and the button is hidden.
    const Kelm::SessionRacing* racing =
        world != nullptr && world->session && world->session == world->racingSession
            ? world->racingSession.get()
            : nullptr;
    Engine::Handle<Engine::GameObject> official = gameObject->Owner().Find(PodiumObjectName);
    const Podium* podium = official ? official->GetComponent<Podium>().Get() : nullptr;
    const bool showingGC = podium != nullptr && podium->mode == Kelm::PodiumMode::GC;
    GameUI::ToggleCanvasGroup(*button, racing != nullptr && IsLastStage(*racing) && !showingGC,
                              0.0f);
}
