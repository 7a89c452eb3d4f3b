#pragma once

#include <functional>
#include <memory>
#include <string>

#include "Scripts/UI/GameUI.h"

namespace Kelm {

class Race;
class RaceResult;
class Rider;

// Opens the shared front-end screens on the start container. Only valid while the menu
// scene is loaded.
class UIService {
public:
    // The container on the start screen's object, looked up at each use; nullptr without one.
    static GameUI* StartUI();

    static void ShowPurchase(std::shared_ptr<KitItem> kitItem, int quantity,
                             std::function<void()> callback);
    static void ShowRiderCard(std::shared_ptr<Rider> rider);
    static void ShowTeamCard(std::shared_ptr<Team> team, const std::string& fromMenu);
    static void ShowEnterRaceMenu(std::shared_ptr<Race> race);
    static void ShowRaceResult(std::shared_ptr<RaceResult> result, int mode,
                               const std::string& fromMenu);

private:
    // The screen of type T on the start container's child `menu`; nullptr (logged) without.
    template <typename T>
    static T* Screen(const char* menu);
};

}  // namespace Kelm
