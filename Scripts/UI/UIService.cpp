/*
 * Routes each request to open a front-end screen through one lookup: StartUI finds the container,
 * Screen fetches the named menu object and its component, and the Show methods hand their data
 * over. Nothing is cached here, so a call works on whatever container exists at that moment. A
 * failed lookup is logged in Screen and the request is dropped.
 */
#include "Scripts/UI/UIService.h"

#include "Scripts/UI/Menus/UIEnterRaceMenu.h"
#include "Scripts/UI/Menus/UIPurchaseMenu.h"
#include "Scripts/UI/Menus/UIRaceResultMenu.h"
#include "Scripts/UI/Menus/UIRiderCardMenu.h"
#include "Scripts/UI/Menus/UIStart.h"
#include "Scripts/UI/Menus/UITeamCardMenu.h"

namespace Kelm {

GameUI* UIService::StartUI() {
    UIStart* start = UIStart::Instance();
    return start != nullptr ? start->UI() : nullptr;
}

template <typename T>
T* UIService::Screen(const char* menu) {
    GameUI* ui = StartUI();
    if (ui == nullptr) {
        Engine::Log::Error("No start interface for the screen {}", menu);
        return nullptr;
    }
    Engine::GameObject* object = ui->GetMenu(menu);
    T* screen = object != nullptr ? object->GetComponent<T>().Get() : nullptr;
    if (screen == nullptr)
        Engine::Log::Error("The start interface has no screen {}", menu);
    return screen;
}

// When the screen cannot be found, callback is discarded without being run.
void UIService::ShowPurchase(std::shared_ptr<KitItem> kitItem, int quantity,
                             std::function<void()> callback) {
    if (auto* screen = Screen<UIPurchaseMenu>("Purchase"))
        screen->ShowPurchase(std::move(kitItem), quantity, std::move(callback));
}

void UIService::ShowRiderCard(std::shared_ptr<Rider> rider) {
    if (!rider)
        return;
    if (auto* screen = Screen<UIRiderCardMenu>("RiderCard"))
        screen->ShowRider(std::move(rider));
}

void UIService::ShowTeamCard(std::shared_ptr<Team> team, const std::string& fromMenu) {
    if (!team)
        return;
    if (auto* screen = Screen<UITeamCardMenu>("TeamCard"))
        screen->ShowTeam(std::move(team), fromMenu);
}

void UIService::ShowEnterRaceMenu(std::shared_ptr<Race> race) {
    if (auto* screen = Screen<UIEnterRaceMenu>("EnterRace")) {
        // The race is stored before the menu is shown, so code that runs on showing can already
        // read it. StartUI needs no null check here because Screen has just succeeded through it.
        screen->race = std::move(race);
        StartUI()->ShowMenu("EnterRace", true);
    }
}

void UIService::ShowRaceResult(std::shared_ptr<RaceResult> result, int mode,
                               const std::string& fromMenu) {
    if (!result) {
        Engine::Log::Error("Null race results");
        return;
    }
    if (auto* screen = Screen<UIRaceResultMenu>("RaceResult"))
        screen->ShowRaceResult(std::move(result), mode, fromMenu);
}

}  // namespace Kelm
