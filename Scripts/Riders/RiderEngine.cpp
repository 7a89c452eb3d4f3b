/*
 * Turns a rider's target in w/kg into watts and runs the energy tank that limits them. SetWPKG
 * stores the target; each frame StepEffort passes it through WPKG, the tank's output curve and the
 * threshold, moves the controller's watts, and steps the tank. Update publishes main-thread
 * readings, from which UpdateWorker works out the threshold and zones. The loop closes through
 * netZoneRounded: the power made here sets the zone that drains or refills the tank, and the
 * tank's level then changes both the output and, through FatigueMult, the next threshold.
 */
#include "Scripts/Riders/RiderEngine.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Scripts/Content/Curves.h"
#include "Scripts/Content/Rider.h"
#include "Scripts/Content/Team.h"
#include "Scripts/Core/FPSManager.h"
#include "Scripts/Core/GameRandom.h"
#include "Scripts/Core/Math.h"
#include "Scripts/Riders/RiderController.h"
#include "Scripts/World/Player.h"
#include "Scripts/World/World.h"
#include "engine/Math/Mathf.h"

namespace {

using Engine::Mathf;

// Per second at threshold, one hour for a full tank; at the anaerobic threshold with the
// steepest depletion, 20 s.
constexpr float DepletionBase = 1.0f / 3600.0f;
constexpr float DepletionSpan = 179.0f / 3600.0f;

// Equal within a millionth of the larger magnitude (or a few of the smallest floats).
bool Approximately(float a, float b) {
    // The floor keeps the tolerance above 0, so two zeros count as equal under the strict
    // comparison. At 300 the tolerance is 0.0003.
    const float tolerance = std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)),
                                     8.0f * std::numeric_limits<float>::min());
    return std::fabs(b - a) < tolerance;
}

}  // namespace

void RiderEngine::Reflect(Engine::TypeBuilder<RiderEngine>& t) {
    t.Field("active", &RiderEngine::active)
        .Field("tankColors", &RiderEngine::tankColors)
        .Field("anaerobicOutputCurve", &RiderEngine::anaerobicOutputCurve)
        .Field("depletionCurve", &RiderEngine::depletionCurve)
        .Field("recoveryCurve", &RiderEngine::recoveryCurve);
}

// --- Queries ---

float RiderEngine::WPKG() const {
    float w;
    // A negative override or multiplier means unset, so 0 is a real value for both. The first one
    // set wins and they do not combine: a target of 3 with multiplier 1.2 and offset 0.5 gives
    // 3.6, not 4.1.
    if (wpkgOverride >= 0.0f)
        w = wpkgOverride;
    else if (wpkgMultiplier >= 0.0f)
        w = wpkgTo * wpkgMultiplier;
    else
        w = wpkgTo + wpkgOffset;
    return std::clamp(w, 0.0f, WPKGMax());
}

float RiderEngine::Net() const {
    const float target = WPKG();
    return target > 0.0f ? wpkgResult / target : 0.0f;
}

float RiderEngine::AerobicShare(float zone) {
    // The factor is 1 / aerobicMaxZone: zone 2 gives 0.5, and zone 4 and above give 1.
    return Mathf::Clamp01(zone * 0.25f);
}

float RiderEngine::AnaerobicShare(float zone) {
    // Stays 0 up to zone 4, then rises to 1 at zone 7; zone 5.5 gives 0.5.
    return Mathf::Clamp01((zone - aerobicMaxZone) / (anaerobicMaxZone - aerobicMaxZone));
}

float RiderEngine::FatigueMult() const {
    const Kelm::Curves* c = curves.Get();
    const float fatigue = rider ? rider->stats.fatigue : 0.0f;
    const float curve = c != nullptr ? c->fatigueCurve.Evaluate(fatigue) : 1.0f;
    // An empty tank takes a fifth off the curve's value and a half-full one a tenth. A tank
    // boosted above 1 lifts the factor until the next tank step.
    return curve * (0.8f + 0.2f * tank);
}

float RiderEngine::FTP() const {
    if (!rider)
        return 0.0f;
    return rider->FTP() * FatigueMult() * legsOnTheDayEntropy;
}

float RiderEngine::Fitness() {
    // A negative cache means not worked out yet. Once a value of 0 or more is stored, later
    // changes to the rider's stats or the team's staff are not seen, and a first call with no
    // rider bound stores 0.
    if (_fitness >= 0.0f)
        return _fitness;
    float fitness = rider ? rider->stats.fitness : 0.0f;
    const World* w = world.Get();
    const Player* p = player.Get();
    if (w != nullptr && w->gameMode == GameMode::Campaign && p != nullptr && p->team) {
        fitness +=
            0.1f * p->team->GetStaffScoreByRoleNormalized(Kelm::StaffRole::Coach, true) +
            0.05f * p->team->GetStaffScoreByRoleNormalized(Kelm::StaffRole::SportsDirector, true);
    }
    _fitness = fitness;
    return _fitness;
}

Engine::Color RiderEngine::TankColor() const {
    if (tank < 0.2f)
        return tankColors.red;
    if (tank < 0.3f)
        return tankColors.orange;
    return tankColors.normal;
}

const Kelm::RiderStats* RiderEngine::stats() const {
    return rider ? &rider->stats : nullptr;
}

float RiderEngine::WeightKgTotal() const {
    const Player* p = player.Get();
    return p != nullptr ? p->weightKgTotal : 0.0f;
}

float RiderEngine::NetWatts() const {
    const RiderController* controller = rcontroller.Get();
    return controller != nullptr ? controller->NetWatts() : 0.0f;
}

// --- Operations ---

void RiderEngine::SetWPKG(float value) {
    // A non-finite target (a bad record or command) would poison the power: it reads as 0.
    if (!std::isfinite(value)) {
        Engine::Log::Warning("Rider {} was given a target of {} w/kg; read as 0", gameObject->name,
                             value);
        value = 0.0f;
    }
    // NaN compares false with both bounds and would pass through the clamp, so the finite test has
    // to come first.
    wpkgTo = std::clamp(value, 0.0f, AnaerobicMaxThreshold);
    // The weight is published before the zones are worked out, so a new target gets its zone at
    // once, on the current weight, without waiting for the worker.
    PublishSnapshot();
    UpdateZones();
}

void RiderEngine::GoToZone(float zone, bool /*useEpsilon*/) {
    SetWPKG(rider ? rider->ZoneToWPKG(zone) : 0.0f);
}

void RiderEngine::GoToZoneTemp(float zone) {
    // Saved first, because GoToZone overwrites zoneTo. One zone is remembered: a second temporary
    // zone before RestoreZone replaces the return zone with the first temporary one.
    zoneReturn = zoneTo;
    GoToZone(zone);
}

void RiderEngine::ApplyZoneOverride(float zone) {
    // Zone 4.5 stands for the full FTP, so zone 3 at an FTP of 4.5 w/kg overrides with 3 w/kg.
    wpkgOverride = std::clamp(zone / 4.5f * FTP(), 0.0f, anaerobicThreshold.load());
}

void RiderEngine::ApplyWPKGMultiplier(const std::vector<float>& mults) {
    // An empty list leaves 1, which still counts as a set multiplier, so WPKG ignores the offset
    // until it is removed.
    float product = 1.0f;
    for (float m : mults)
        product *= m;
    wpkgMultiplier = product;
}

void RiderEngine::ApplyWPKGLimiter(const std::vector<float>& values) {
    // With no values the limiter already in force stays; RemoveWPKGLimiter is what clears it.
    if (values.empty())
        return;
    float lowest = 100.0f;
    for (float v : values)
        lowest = std::min(lowest, v);
    wpkgLimiter = lowest;
}

// --- Worker step ---

void RiderEngine::UpdateConstants() {
    anaerobicThreshold = recordThresholdSnapshot * fatigueMultSnapshot;
}

void RiderEngine::UpdateZoneCurve() {
    const float ftp = recordFtpSnapshot * fatigueMultSnapshot * legsOnTheDayEntropy;
    // The rebuild is skipped while the day's effective FTP holds still. Callers check the rider
    // first, as it is used here without a test.
    if (Approximately(ftp, lastZoneCurveUpdateFTP))
        return;
    rider->UpdateZoneCurve(recordFtpSnapshot, recordThresholdSnapshot);
    lastZoneCurveUpdateFTP = ftp;
}

void RiderEngine::UpdateZones() {
    if (!rider)
        return;
    const float w = weightSnapshot;
    const float threshold = recordThresholdSnapshot;
    // WattsToZone takes watts, so the target is multiplied by the weight: 4 w/kg at 75 kg is
    // looked up as 300 W. Overrides, multipliers and offsets do not move this zone.
    zoneTo = rider->WattsToZone(wpkgTo * w, w, threshold);
    const float net = rider->WattsToZone(netWattsSnapshot, w, threshold);
    netZone = net;
    netZoneRounded = Kelm::Math::RoundToNearest(net, 0.25f);
}

void RiderEngine::UpdateWorker() {
    if (!rider)
        return;
    UpdateConstants();
    UpdateZoneCurve();
    UpdateZones();
}

// --- Each frame ---

void RiderEngine::Start() {
    if (World* w = World::Instance())
        world = w->SelfAs<World>();
    if (Kelm::Curves* c = Kelm::Curves::Instance())
        curves = c->SelfAs<Kelm::Curves>();
    session = world ? world->session : nullptr;
    rcontroller = GetComponent<RiderController>();
    player = GetComponent<Player>();
    rider = player ? player->rider : nullptr;
    PublishSnapshot();
    PublishRecordSnapshot();

    // Staff shift the day's luck upwards: a draw of 0.5 with a staff score of 0.5 becomes 0.7. The
    // clamp below keeps the sum within 0..1.
    float x = GameRandom::Range(0.0f, 1.0f);
    if (const Player* p = player.Get(); p != nullptr && p->team)
        x += 0.4f * p->team->StaffScoreNormalized();
    const Kelm::Curves* c = curves.Get();
    legsOnTheDayEntropy = c != nullptr ? c->legsOnTheDayCurve.Evaluate(Mathf::Clamp01(x)) : 1.0f;
    if (rider) {
        // Sets the threshold before the worker's first step; StepEffort caps the output with it,
        // and its initial 0 would hold the power at 0. It needs the record snapshot published
        // above.
        UpdateConstants();
        UpdateZoneCurve();
    }
}

float RiderEngine::FrameRate() const {
    const FPSManager* meter = FPSManager::Instance();
    const float rate = meter != nullptr && meter->fps > 0.0f
                           ? meter->fps
                           : FPSManager::RateOf(Engine::Time::DeltaTime());
    return rate > 0.0f && std::isfinite(rate) ? rate : 30.0f;
}

float RiderEngine::TankRate(float zoneRounded) {
    if (zoneRounded >= aerobicMaxZone) {
        const float depletion = depletionCurve.Evaluate((zoneRounded - aerobicMaxZone) /
                                                        (anaerobicMaxZone - aerobicMaxZone));
        return -(depletion * DepletionSpan + DepletionBase);
    }
    // Full recovery strength refills the tank in 120 s at fitness 1 and in 240 s at fitness 0.
    // Zone 2 reads the curve at 0.5.
    return recoveryCurve.Evaluate((aerobicMaxZone - zoneRounded) * 0.25f) /
           (120.0f + 120.0f * (1.0f - Fitness()));
}

void RiderEngine::StepTank() {
    const float z = netZoneRounded;
    const float rate = TankRate(z) / fps;
    float level = tank + rate;
    if (z >= aerobicMaxZone) {
        lactate -= 0.1f * rate;  // the rate is negative here: lactate builds up
    } else {
        // Recovery clears a tenth as much lactate per unit of energy as depletion adds. Draining
        // 0.5 adds 0.05, which caps the refill at about 0.95, so hard efforts leave a lasting mark
        // on the tank.
        lactate -= 0.01f * rate;
        if (level > 1.0f - lactate)
            level = 1.0f - lactate;
    }
    tank = Mathf::Clamp01(level);
}

void RiderEngine::PublishSnapshot() {
    weightSnapshot = WeightKgTotal();
    netWattsSnapshot = NetWatts();
}

void RiderEngine::PublishRecordSnapshot() {
    if (!rider)
        return;
    recordFtpSnapshot = rider->FTP();
    recordThresholdSnapshot = rider->AnaerobicThreshold();
    // The factor is published ready-made because it depends on the tank and the curves as well as
    // the record.
    fatigueMultSnapshot = FatigueMult();
}

void RiderEngine::Update() {
    fps = FrameRate();
    PublishSnapshot();
    PublishRecordSnapshot();
}

void RiderEngine::StepEffort(RiderController& controller) {
    const World* w = world.Get();
    if (!active || (w != nullptr && w->Paused))
        return;
    // The tank steps on this frame's rate, whichever of the two components ran first.
    fps = FrameRate();
    const float r =
        std::min(WPKG() * anaerobicOutputCurve.Evaluate(tank), anaerobicThreshold.load());
    wpkgResult = r;
    const float current = controller.watts;
    // Closes 2.5 times the frame time of the gap: from 200 W towards 240 W, a 0.02 s frame moves
    // 5%, to 202 W. The clamp stops a frame longer than 0.4 s from overshooting.
    controller.watts = current + (r * WeightKgTotal() - current) *
                                     Mathf::Clamp01(2.5f * Engine::Time::DeltaTime());
    PublishSnapshot();
    StepTank();
}

TAVRIN_REGISTER_COMPONENT(RiderEngine);
