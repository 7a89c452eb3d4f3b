#pragma once

#include <atomic>
#include <memory>
#include <vector>

#include "Scripts/Content/Rider.h"
#include "Scripts/Riders/TankColors.h"
#include "engine/Curves/CurveCodecs.h"
#include "engine/Engine.h"

class Player;
class RiderController;
class World;
namespace Kelm {
class Curves;
class Rider;
struct RiderStats;
class Session;
}  // namespace Kelm

// The physiology of one rider: the target effort the rider AI sets (w/kg), turned into the
// watts the speed model reads, limited by an anaerobic energy tank that empties above
// threshold and refills below it, and the training zones of the target and of the actual
// power. Named RiderEngine because the engine layer's namespace already takes the name Engine.
//
// Threads: UpdateWorker runs on the session's worker thread; it writes the threshold, the
// zones and the FTP of the last zone-curve rebuild, and reads the target and what the main
// thread publishes each frame: the weight, the power, the record's FTP and threshold and the
// fatigue factor. Those fields are atomics, and the worker never asks the rider record (whose
// FTP reads the session and remembers its cap) itself; everything else belongs to the main
// thread.
class RiderEngine : public Engine::Component {
    TAVRIN_COMPONENT(RiderEngine, Engine::Component)
public:
    static void Reflect(Engine::TypeBuilder<RiderEngine>& t);

    // W/kg: the highest target any rider may be given.
    static constexpr float AnaerobicMaxThreshold = Kelm::Rider::AnaerobicMaxThreshold;
    static constexpr float aerobicMaxZone = 4;
    static constexpr float anaerobicMaxZone = 7;
    // The cap on the target while no limiter is set.
    static constexpr float DefaultWPKGMax = 30;

    Engine::Handle<World> world;
    std::shared_ptr<Kelm::Session> session;
    Engine::Handle<Kelm::Curves> curves;
    Engine::Handle<RiderController> rcontroller;
    Engine::Handle<Player> player;
    std::shared_ptr<Kelm::Rider> rider;
    bool active = true;
    float zoneReturn = 0;
    float wpkgOverride = -1;
    float wpkgMultiplier = -1;
    float wpkgOffset = 0;
    float wpkgLimiter = 0;
    float _fitness = -1;
    std::atomic<float> lastZoneCurveUpdateFTP{0};
    float legsOnTheDayEntropy = 1;
    std::atomic<float> wpkgTo{0};
    float wpkgResult = 0;
    std::atomic<float> zoneTo{0};
    std::atomic<float> netZone{0};
    std::atomic<float> netZoneRounded{0};
    std::atomic<float> tank{1};
    float lactate = 0;
    TankColors tankColors;
    Engine::AnimationCurve anaerobicOutputCurve;
    Engine::AnimationCurve depletionCurve;
    Engine::AnimationCurve recoveryCurve;
    std::atomic<float> anaerobicThreshold{0};
    float fps = 0;

    // --- Read by others ---
    float WPKG() const;
    float WPKGMax() const { return wpkgLimiter > 0 ? wpkgLimiter : DefaultWPKGMax; }
    float Net() const;
    float EffortAerobic() const { return AerobicShare(zoneTo); }
    float EffortAnaerobic() const { return AnaerobicShare(zoneTo); }
    float NetEffortAerobic() const { return AerobicShare(netZone); }
    float NetEffortAnaerobic() const { return AnaerobicShare(netZone); }
    float NetRPE() const { return netZone / anaerobicMaxZone * 10.0f; }
    float FatigueMult() const;
    // Main thread.
    float FTP() const;
    float Fitness();
    Engine::Color TankColor() const;
    const Kelm::RiderStats* stats() const;
    float AnaerobicThreshold() const { return anaerobicThreshold; }

    // --- Operations ---
    void SetWPKG(float wpkg);
    float GetWPKG() const { return wpkgTo; }
    void GoToZone(float zone, bool useEpsilon = false);
    void GoToZoneTemp(float zone);
    void RestoreZone() { GoToZone(zoneReturn); }
    float GetWPKGMultiplier() const { return wpkgMultiplier >= 0 ? wpkgMultiplier : 1.0f; }
    void ApplyZoneOverride(float zone);
    void RemoveZoneOverride() { wpkgOverride = -1; }
    void RemoveWPKGOverride() { wpkgOverride = -1; }
    void ApplyWPKGOverride(float wpkg) { wpkgOverride = wpkg; }
    void ApplyWPKGMultiplier(float mult) { wpkgMultiplier = mult; }
    void ApplyWPKGMultiplier(const std::vector<float>& mults);
    void RemoveWPKGMultiplier() { wpkgMultiplier = -1; }
    void ApplyWPKGOffset(float wpkg) { wpkgOffset = wpkg; }
    void RemoveWPKGOffset() { wpkgOffset = 0; }
    void ApplyWPKGLimiter(float wpkg) { wpkgLimiter = wpkg; }
    void ApplyWPKGLimiter(const std::vector<float>& values);
    void RemoveWPKGLimiter() { wpkgLimiter = 0; }
    // An energy gel: the tank may go above full until the next tank step clamps it.
    void BoostEnergy(float energy) { tank = tank + energy; }

    // The once-a-second step of the session's worker: threshold, zone curve and zones.
    void UpdateWorker();
    // One frame of effort on the rider's own controller: its watts ease towards the target the
    // tank allows, then the tank steps. The effort power source calls it each frame before the
    // speed model; nothing while inactive or paused.
    void StepEffort(RiderController& controller);

    // The tank's change per second at a rounded zone: negative at threshold and above.
    float TankRate(float zoneRounded);

protected:
    void Start() override;
    void Update() override;

private:
    static float AerobicShare(float zone);
    static float AnaerobicShare(float zone);
    // The frame rate the tank steps divide by; never 0.
    float FrameRate() const;
    void UpdateConstants();
    void UpdateZoneCurve();
    void UpdateZones();
    void StepTank();
    float WeightKgTotal() const;
    float NetWatts() const;
    // The weight and actual power as the worker step reads them, taken on the main thread.
    void PublishSnapshot();
    // The record's FTP and threshold and the fatigue factor, taken on the main thread.
    void PublishRecordSnapshot();
    std::atomic<float> weightSnapshot{0};
    std::atomic<float> netWattsSnapshot{0};
    std::atomic<float> recordFtpSnapshot{0};
    std::atomic<float> recordThresholdSnapshot{0};
    std::atomic<float> fatigueMultSnapshot{1};
};
