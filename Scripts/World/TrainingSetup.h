#pragma once

#include <memory>
#include <vector>

#include "Scripts/Content/Discipline.h"
#include "Scripts/World/Weather.h"

namespace Kelm {

class Map;
class Rider;
class Route;
class Workout;

// The choices an offline training ride was started with, kept by the world after the ride so
// that the set-up screen, made anew when the menus come back, shows the same set-up again.
struct TrainingSetup {
    std::shared_ptr<Workout> workout;  // the "No Workout" entry for a ride without one
    std::shared_ptr<Map> map;
    std::shared_ptr<Route> route;
    Discipline discipline = Discipline::Road;
    std::shared_ptr<Rider> rider;
    std::vector<std::shared_ptr<Rider>> companions;
    float timeOfDay = 0;  // seconds after midnight
    Weather weather = Weather::Random;
    float windSpeed = 0;  // km/h
    float windAngle = 0;  // compass degrees
};

}  // namespace Kelm
