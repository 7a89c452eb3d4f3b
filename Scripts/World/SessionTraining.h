#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "Scripts/Content/WorkoutBlock.h"
#include "Scripts/World/Session.h"

namespace Kelm {

class Workout;

// A training ride with companions and an optional workout, an online group ride or an
// online free ride.
class SessionTraining : public Session {
public:
    SessionTraining(std::shared_ptr<Workout> workout, std::shared_ptr<Map> map,
                    std::shared_ptr<Route> route, Discipline discipline,
                    std::vector<std::shared_ptr<Rider>> companions, float timeOfDay,
                    Weather weather);

    std::vector<std::shared_ptr<Rider>> companions;
    std::shared_ptr<Workout> workout;  // null for a ride without one
    std::optional<WorkoutBlock> currentWorkoutBlock;
    bool workoutComplete = false;
};

}  // namespace Kelm
