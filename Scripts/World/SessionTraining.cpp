/*
 * Builds a training session by handing the map, route, discipline, time of day and weather to the
 * base Session as type Training, while keeping the companions and workout for itself.
 */
#include "Scripts/World/SessionTraining.h"

#include "Scripts/Content/Workout.h"

namespace Kelm {

SessionTraining::SessionTraining(std::shared_ptr<Workout> workout, std::shared_ptr<Map> map,
                                 std::shared_ptr<Route> route, Discipline discipline,
                                 std::vector<std::shared_ptr<Rider>> companions, float timeOfDay,
                                 Weather weather)
    : Session(std::move(map), std::move(route), SessionType::Training, discipline, timeOfDay,
              weather),
      companions(std::move(companions)),
      workout(std::move(workout)) {}

}  // namespace Kelm
