#pragma once

#include <filesystem>
#include <memory>

#include "Scripts/Riders/RiderSpeedModel.h"

namespace Kelm {
class Curves;
}

namespace GameServer {

// The game's own speed model for online riders, with the tuning curves of the game's content:
// a rider's power, weight and the road's gradient give its speed along the route.
class RiderMotion {
public:
    explicit RiderMotion(const std::filesystem::path& contentDir);
    ~RiderMotion();

    // World units per second after dt seconds at this power; the terms carry over.
    float Step(float watts, float weightKg, float gradAngle, float lastSpeedMph, float dt,
               RiderSpeedModel::Terms& terms) const;

private:
    std::shared_ptr<Kelm::Curves> curves;
    RiderSpeedModel::Tuning tuning;
};

}  // namespace GameServer
