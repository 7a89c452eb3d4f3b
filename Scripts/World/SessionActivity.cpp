/*
 * Fills an activity record from the session's waypoints, ride totals and map and hands it to the
 * data store, until one save has succeeded.
 */
#include "Scripts/Content/Map.h"
#include "Scripts/Core/Vendor.h"
#include "Scripts/Riders/RiderController.h"
#include "Scripts/World/Player.h"
#include "Scripts/World/Session.h"

namespace Kelm {

void Session::SaveActivity() {
    // A ride without samples leaves savedActivity false, so a later call can still save once there
    // are some.
    if (savedActivity || ActivityWaypoints.empty())
        return;
    Vendor* store = Vendor::Instance();
    if (store == nullptr) {
        Engine::Log::Warning("No data store to keep the ride's activity in");
        return;
    }
    // A save that failed keeps its record, so the next try writes the same activity again
    // with the samples taken since.
    std::shared_ptr<Activity> made = activity ? activity : store->NewActivity();
    made->created = true;
    made->name = FullName();
    made->date = startDateTime;
    made->duration = static_cast<float>(GetTimeElapsed());
    const Player* own = myPlayer.Get();
    if (const RiderController* controller = own != nullptr ? own->riderController.Get() : nullptr) {
        made->distance = controller->distanceRidden;
        made->elevation = controller->elevationClimbed;
    }
    made->ActivityWaypoints = ActivityWaypoints;
    if (map) {
        made->sceneId = map->sceneId;
        made->mapName = map->name;
    }
    made->online = online;
    Engine::Log::Info("Assign activity");
    // Kept before the save is tried: after a failure savedActivity stays false, the next call
    // passes the first check, and it finds this record instead of asking the store for a new one.
    activity = made;
    savedActivity = store->SaveActivity(made, true);
    if (!savedActivity)
        Engine::Log::Error("The ride's activity {} was not saved", made->id);
}

}  // namespace Kelm
