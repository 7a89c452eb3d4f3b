// The route skipper: jumps a running race forward to a point of the route, spreading the
// riders around it by form and team role.
#include <algorithm>
#include <cmath>
#include <vector>

#include "Scripts/Content/Rider.h"
#include "Scripts/Core/GameRandom.h"
#include "Scripts/Presentation/Car.h"
#include "Scripts/Presentation/Moto.h"
#include "Scripts/Riders/RiderController.h"
#include "Scripts/Riders/RiderEngine.h"
#include "Scripts/Routes/GameSpline.h"
#include "Scripts/Routes/SplineMaker.h"
#include "Scripts/World/Player.h"
#include "Scripts/World/Session.h"
#include "Scripts/World/World.h"

namespace Kelm {

namespace {

// Average speed over a skipped flat route (km/h), less 55 km/h for every 4500 units climbed.
constexpr float FlatAverageSpeed = 55.0f;
constexpr float ClimbForStandstill = 4500.0f;
constexpr float SlowestAverageSpeed = 20.0f;  // km/h
// Riders whose places lie closer than this ride together.
constexpr float GroupSpan = 50.0f;
// Share of the skipped distance a rider of form 0 loses.
constexpr float FormSpread = 0.12f;
// A rider with a draw above this falls behind by up to LateDrop units.
constexpr float LateChance = 0.8f;
constexpr float LateDrop = 200.0f;
// The tank a rider would have spent over the whole route at full form.
constexpr float TankPerRoute = 0.6f;
constexpr float CarAheadOfFront = 50.0f;

float Form(const Rider& rider) {
    const RiderStats& stats = rider.stats;
    float form = (stats.fatigue + stats.ftp / Rider::MaxFTP + 3.0f * stats.fitness) / 5.0f;
    if (rider.role == TeamRole::Domestique)
        form *= 0.8f;
    else if (rider.role == TeamRole::FreeRider)
        form *= 0.9f;
    return form;
}

struct SkippedRider {
    Player* player;
    float distance;  // before the shift onto the target
};

}  // namespace

void Session::SkipTo(float position) {
    const GameSpline* route = spline.Get();
    if (route == nullptr || !std::isfinite(position)) {
        Engine::Log::Warning("Cannot skip: no route spline or no usable position");
        return;
    }
    position = std::clamp(position, 0.0f, 1.0f);
    const Engine::Spline& path = route->GetSpline();
    const float length = path.Length();
    const float target = length * position;
    const float climb = SplineMaker::GetSplineElevationByTF(*route, 0.0f, position);
    const float maxAvgSpeed = (climb / -ClimbForStandstill + 1.0f) * FlatAverageSpeed;
    Engine::Log::Info(
        "Skip to: {} m ({} km), position {}, {} m to go, climbing {}, max average speed {} km/h",
        target, target / 1000.0f, position, (length - target) * World::WorldMeterFactor, climb,
        maxAvgSpeed);

    // The game's seeded source, so a seeded run skips the same way every time.
    Engine::RandomSource& random = GameRandom::Source();
    std::vector<SkippedRider> skipped;
    float prev = target;
    float best = -1.0f;
    for (const Engine::Handle<Player>& handle : players) {
        Player* player = handle.Get();
        if (player == nullptr || !player->rider)
            continue;
        const float h = 1.0f - FormSpread * (1.0f - Form(*player->rider));
        float d = target * h;
        if (random.Value() > LateChance)
            d += random.Range(-LateDrop, 0.0f);
        d = std::max(d, 0.0f);
        // Close enough to the rider before: ride in his group, at his distance.
        if (std::abs(prev - d) > GroupSpan)
            prev = d;
        skipped.push_back({player, prev});
        best = std::max(best, prev);
        if (Engine::Handle<RiderEngine> engine = player->GetComponent<RiderEngine>())
            engine->tank = 1.0f - TankPerRoute * h * position;
    }

    float sum = 0.0f;
    float front = -1.0f;  // the front rider's distance after the shift
    if (!skipped.empty()) {
        // Everybody moves up so that the front rider lands on the target.
        const float gap = std::max(target - best, 0.0f);
        front = best + gap;
        Engine::Log::Info("The distance diff is: {}", gap);
        for (const SkippedRider& rider : skipped) {
            RiderController* controller = rider.player->riderController.Get();
            if (controller == nullptr)
                continue;
            const float tf = path.DistanceToTF(rider.distance + gap);
            const Engine::SplineFollower* follower = controller->MouseController();
            sum += tf - (follower != nullptr ? follower->TF() : 0.0f);
            controller->GoToPosition(tf);
            // A skip to the very start has no distance to share out: no time either.
            const float speed =
                target > 0.0f ? std::max(maxAvgSpeed * rider.distance / target, SlowestAverageSpeed)
                              : SlowestAverageSpeed;
            controller->TimeElapsedOffset = rider.distance / (speed * 1000.0f / 3600.0f);
        }

        const float jump = sum / static_cast<float>(skipped.size());
        for (const Engine::Handle<Moto>& handle : motos) {
            if (Moto* moto = handle.Get()) {
                moto->SetMouseTF(moto->GetMouseTF() + jump);
                moto->ForceUpdatePositionRotation();
                // The skip cuts the picture anyway: a motorbike whose rider the spread took
                // far from the average joins him again, even the one on air.
                moto->RejoinIfLost(true);
            }
        }
        // Team cars go ahead of the front rider in the direction of travel, never behind him.
        const float carTf = path.DistanceToTF(front + CarAheadOfFront);
        for (const Engine::Handle<Car>& handle : cars) {
            if (Car* car = handle.Get()) {
                car->SetMouseTF(carTf);
                car->ForceUpdatePositionRotation();
            }
        }
    }

    SetBunches({});
    skippedRoute = true;
}

}  // namespace Kelm
