#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Scripts/World/MiniClassificationType.h"
#include "Scripts/World/RidersMenuFilter.h"
#include "engine/Core/Handle.h"

class Player;
class RiderNametag;
namespace Kelm {
class Activity;
class JunctionOption;
class RaceResult;
}  // namespace Kelm

// What a ride tells the in-race and after-ride screens. The screens lie above the world, so
// the interface registers its implementation when its library loads; without one (a program
// with no screens) every call does nothing and every question has its "no screen" answer.
class RideScreens {
public:
    virtual ~RideScreens() = default;

    // The riders list.
    virtual void AddRider(const Engine::Handle<Player>& player) = 0;
    virtual void RemoveRider(const Engine::Handle<Player>& player) = 0;
    virtual void ResetRiders() = 0;
    virtual void SetRidersFilter(RidersMenuFilter filter) = 0;
    // A name tag over the rider's head, bound to nothing yet; none without the screens.
    virtual Engine::Handle<RiderNametag> MakeNametag(const Engine::Handle<Player>& player) = 0;
    // The in-race menu's classification button.
    virtual void ShowClassificationButton() = 0;
    // A chat line from another online player (direct: sent to this player only), and a
    // thumbs-up notice; nothing where the screen is missing.
    virtual void ShowChatMessage(int /*sender*/, const std::string& /*text*/, bool /*direct*/) {}
    virtual void ShowThumbsUp(const std::string& /*text*/) {}
    // A session's riders are set up: the classification and back-to-rider buttons hide.
    virtual void HideControlButtons() = 0;
    // A session has loaded: the in-race drawer back at its reset position, showing the
    // controls of an online or an offline ride.
    virtual void ResetInRaceDrawer(bool online) = 0;
    // The small sprint or mountain classification: the point ahead of the watched rider, and
    // a classification of that type that changed.
    virtual void ShowPointAhead(Kelm::MiniClassificationType type, float distanceToPoint) = 0;
    virtual void Classified(Kelm::MiniClassificationType type) = 0;
    // A session has loaded: the small classification starts empty.
    virtual void ResetPointsPanel() = 0;
    // The branches ahead of the own rider at a junction; an empty list clears them.
    virtual void ShowJunctionOptions(
        const std::vector<Engine::Handle<Kelm::JunctionOption>>& options) = 0;
    // The workout list of a training ride, and how closely the ride followed the workout.
    virtual void HideWorkoutList() = 0;
    virtual float WorkoutCompliance() const = 0;
    // After the ride: its summary (false when there is no summary screen, and then `then`
    // is not called), whose button runs `then`, or without one shows `returnMenu` of the
    // start screen; the race result; and a menu of the start screen.
    virtual bool ShowRideSummary(std::shared_ptr<Kelm::Activity> activity,
                                 std::function<void()> then, const std::string& returnMenu) = 0;
    virtual void ShowRaceResult(std::shared_ptr<Kelm::RaceResult> result, int mode,
                                const std::string& fromMenu) = 0;
    // False (logged) when there is no start screen to show it on.
    virtual bool ShowStartMenu(const std::string& menu) = 0;
    // Back to the splash of the start screen, as after a logout; false without a start screen.
    virtual bool HasStartScreen() const = 0;
    virtual void StartFromSplash() = 0;

    static RideScreens* Current() { return current; }
    static void Register(RideScreens* screens) { current = screens; }

private:
    static inline RideScreens* current = nullptr;
};
