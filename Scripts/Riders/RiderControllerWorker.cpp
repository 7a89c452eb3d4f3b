// The averaging and worker half of RiderController: the running averages sampled every
// 0.1 s on the main thread, the pose and route place published for the session's worker, and
// the worker's once-a-second step with the distances and the gap to the leader.
//
// Threads: the worker step reads only atomics and whole published copies (the worker route,
// the mouse's TF, the positions, the leader's distance, the sorted riders list) and the
// control points' passing times, which take their own lock.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "Scripts/BracBluetooth/BracBluetoothComponent.h"
#include "Scripts/BracBluetooth/BracBluetoothManager.h"
#include "Scripts/Core/Vendor.h"
#include "Scripts/Riders/RiderController.h"
#include "Scripts/Riders/RiderEngine.h"
#include "Scripts/Routes/GameSpline.h"
#include "Scripts/Routes/SplineControlPoint.h"
#include "Scripts/World/Player.h"
#include "Scripts/World/Session.h"
#include "Scripts/World/SpeedDistanceTime.h"
#include "Scripts/World/World.h"
#include "engine/Spline/SplineFollower.h"

namespace {

// A bad sample (a broken reading) counts as nothing rather than poisoning a whole ride's sum.
float Sample(float value) {
    return std::isfinite(value) ? value : 0.0f;
}

float Mean(float sum, int count) {
    return count > 0 ? sum / static_cast<float>(count) : 0.0f;
}

}  // namespace

// --- Averages (main thread) ---

void RiderController::UpdateAverages() {
    const double now = Engine::Time::TimeSinceStart();
    // The clock adds frame times, so allow for its rounding at the 0.1 s mark.
    if (now - lastAvgPower + 1e-9 < AverageInterval)
        return;
    const float net = Sample(NetWatts());
    const float produced = Sample(watts);
    const float raw = Sample(PowerReading());
    const float grad = Sample(gradAngle);
    const float cad = Sample(Cadence());

    // Consecutive windows: a full one starts again before the sample goes in.
    if (avgPowerCount3s >= Window3s) {
        totalwatts3s = totaltruewatts3s = totalwatts3sR = 0;
        avgPowerCount3s = 0;
    }
    if (avgPowerCount10s >= Window10s) {
        totalwatts10s = 0;
        avgPowerCount10s = 0;
    }
    if (avgGradCount5s >= Window5s) {
        totalgrad5s = 0;
        avgGradCount5s = 0;
    }
    if (avgGradCount10s >= Window10s) {
        totalgrad10s = 0;
        avgGradCount10s = 0;
    }

    ++avgPowerCount;
    ++avgPowerCount3s;
    ++avgPowerCount10s;
    ++avgPowerCountBlock;
    ++avgGradCount5s;
    ++avgGradCount10s;
    ++avgCadCountBlock;
    totalwatts += net;
    totalwatts3s += net;
    totalwatts10s += net;
    totalwattsBlock += net;
    totaltruewatts3s += produced;
    totalwatts3sR += raw;
    totalgrad5s += grad;
    totalgrad10s += grad;
    totalcadBlock += cad;

    avgwatts = Mean(totalwatts, avgPowerCount);
    avgwatts3s = Mean(totalwatts3s, avgPowerCount3s);
    avgtruewatts3s = Mean(totaltruewatts3s, avgPowerCount3s);
    avgwatts3sR = Mean(totalwatts3sR, avgPowerCount3s);
    avgwatts10s = Mean(totalwatts10s, avgPowerCount10s);
    avggrad5s = Mean(totalgrad5s, avgGradCount5s);
    avggrad10s = Mean(totalgrad10s, avgGradCount10s);
    avgwattsBlock = Mean(totalwattsBlock, avgPowerCountBlock);
    avgcadenceBlock = Mean(totalcadBlock, avgCadCountBlock);

    avgSpeed = Sample(distanceRidden / TimeElapsed() * 3.6f * World::SpeedMult);
    avgSpeedKmph = avgSpeed;
    // The first sample of a window replaces the old mean.
    const auto n = static_cast<float>(avgPowerCount3s);
    avgSpeedKmph3s = (Sample(speedMs) * 3.6f + avgSpeedKmph3s * (n - 1.0f)) / n;

    lastAvgPower = now;
}

void RiderController::ResetAvgWattsBlock() {
    totalwattsBlock = 0;
    avgPowerCountBlock = 0;
    avgwattsBlock = 0;
}

void RiderController::ResetAvgCadBlock() {
    totalcadBlock = 0;
    avgCadCountBlock = 0;
    avgcadenceBlock = 0;
}

float RiderController::PerBodyKg(float w) const {
    const Player* p = player.Get();
    const float kg = p != nullptr ? p->weightKg : 0.0f;
    return std::isfinite(kg) && kg > 0.0f ? w / kg : 0.0f;
}

float RiderController::PowerReading() const {
    const Kelm::Bluetooth::BracBluetoothManager* link = Vendor::Bluetooth;
    const BracBluetoothComponent* component = link != nullptr ? link->Component.Get() : nullptr;
    return component != nullptr ? static_cast<float>(component->Readings.Power) : 0.0f;
}

// --- Published for the worker (main thread) ---

void RiderController::PublishWorkerPositions() {
    if (!PowerSource().FollowsServer())
        positions.Write(*transform);
    const Engine::SplineFollower* follower = MouseController();
    mouseTF = follower != nullptr ? follower->TF() : 0.0f;
    PublishWorkerRoute();
}

void RiderController::PublishWorkerRoute() {
    const Engine::Handle<GameSpline> spline = CurrentSpline();
    const std::shared_ptr<const WorkerRoute> route = workerRoute.load();
    if (!route || route->spline != spline || route->timecheckCp != timecheckCp)
        workerRoute.store(std::make_shared<const WorkerRoute>(WorkerRoute{spline, timecheckCp}));
}

void RiderController::TakeTimecheckMark() {
    if (_timecheckUpdated.exchange(false))
        lastTimecheckUpdate = static_cast<float>(Engine::Time::TimeSinceStart());
}

bool RiderController::TimecheckFromFrontAvailable() const {
    return static_cast<float>(Engine::Time::TimeSinceStart()) - lastTimecheckUpdate <
           TimecheckFreshness;
}

// --- Distances (any thread) ---

int RiderController::WorkerControlPoint(std::shared_ptr<GameSpline>& spline) const {
    const std::shared_ptr<const WorkerRoute> route = workerRoute.load();
    spline = route ? route->spline.Lock() : nullptr;
    if (!spline)
        return -1;
    const Engine::Spline& curve = spline->GetSpline();
    const int count = curve.RefreshedPointCount();
    if (count == 0)
        return -1;
    const float tf = mouseTF;
    // Past the last point of an open spline the mouse stands on that point, not on the start
    // of the last segment.
    if (tf >= curve.ControlPointTF(count - 1))
        return count - 1;
    return std::max(curve.ControlPointIndexAtTF(tf), 0);
}

Engine::Handle<GameSpline> RiderController::WorkerSpline() const {
    const std::shared_ptr<const WorkerRoute> route = workerRoute.load();
    return route ? route->spline : Engine::Handle<GameSpline>();
}

float RiderController::GetDistanceFromStart() const {
    std::shared_ptr<GameSpline> spline;
    const int index = WorkerControlPoint(spline);
    if (index < 0)
        return 0.0f;
    const Engine::Spline& curve = spline->GetSpline();
    return std::fabs(curve.ControlPointDistance(index) - curve.ControlPointDistance(0));
}

float RiderController::GetDistanceFromFinish() const {
    std::shared_ptr<GameSpline> spline;
    const int index = WorkerControlPoint(spline);
    if (index < 0)
        return NoDistanceFromFinish;
    const Engine::Spline& curve = spline->GetSpline();
    const int last = curve.RefreshedPointCount() - 1;
    return std::fabs(curve.ControlPointDistance(last) - curve.ControlPointDistance(index));
}

// --- The worker step ---

void RiderController::UpdateTimes(const Kelm::Session& session) {
    _distanceFromStart = GetDistanceFromStart();
    const float toFinish = GetDistanceFromFinish();
    _distanceFromFinish = toFinish;
    _timeFromFinish = SpeedDistanceTime::CalculateTimeSeconds(toFinish, avgSpeedKmph);

    const std::shared_ptr<const Kelm::Session::PlayerList> sorted = session.PlayersSorted();
    if (!sorted || sorted->empty())
        return;
    const std::shared_ptr<Player> leader = sorted->front().Lock();
    const std::shared_ptr<RiderController> front =
        leader ? leader->riderController.Lock() : nullptr;
    if (!front)
        return;
    const std::shared_ptr<const WorkerRoute> route = workerRoute.load();
    if (route && route->timecheckCp) {
        const float leaderTime = route->timecheckCp->Timecheck(front->gameObject->InstanceId());
        const float ownTime = route->timecheckCp->Timecheck(gameObject->InstanceId());
        if (leaderTime > 0.0f && ownTime > 0.0f) {
            _timeFromFront = ownTime - leaderTime;
            _timecheckUpdated = true;
        }
    }
    _distanceFromFront = toFinish - front->_distanceFromFinish;
}

void RiderController::UpdateWorker(const Kelm::Session& session) {
    UpdateTimes(session);
    DraftStep();
    if (const std::shared_ptr<RiderEngine> physiology = engine.Lock())
        physiology->UpdateWorker();
}
