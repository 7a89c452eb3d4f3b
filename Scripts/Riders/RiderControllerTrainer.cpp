// The player's rider and the trainer: the late power step, resistance out, and the cadence
// every rider shows. The readings themselves are the trainer power source's.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "Scripts/BracBluetooth/BracBluetoothComponent.h"
#include "Scripts/BracBluetooth/BracBluetoothManager.h"
#include "Scripts/Content/Curves.h"
#include "Scripts/Content/IntRange.h"
#include "Scripts/Core/GameSetting.h"
#include "Scripts/Core/Vendor.h"
#include "Scripts/Riders/RiderAI.h"
#include "Scripts/Riders/RiderController.h"
#include "Scripts/World/Player.h"
#include "Scripts/World/Session.h"
#include "Scripts/World/World.h"
#include "engine/Math/Mathf.h"

namespace {

using Engine::Mathf;

// Null when there is no Bluetooth manager or it has no live component.
BracBluetoothComponent* Link() {
    const Kelm::Bluetooth::BracBluetoothManager* manager = Vendor::Bluetooth;
    return manager != nullptr ? manager->Component.Get() : nullptr;
}

// A resistance factor from the settings: below 0 counts as 0, not a number as the middle.
float ResistanceFactor(const char* id) {
    // The middle value also serves when there is neither a store nor a setting with this id.
    float value = 0.5f;
    if (const Vendor* store = Vendor::Instance())
        value = store->GetSetting<float>(id);
    else if (const GameSetting* setting = GameSetting::GetSettingByID(id))
        value = SettingAs<float>(setting->defaultValue);
    if (std::isnan(value))
        return 0.5f;
    // There is no upper limit: a factor above 1 makes the slope count for more than it is.
    return std::max(value, 0.0f);
}

constexpr float MaxShownCadence = 105.0f;

}  // namespace

bool RiderController::ReadFromDevice() const {
    if (ReadMetricsFromDevice)
        return true;
    // The rider's own session comes first and the world's is the fallback. A rider reads the
    // device if he belongs to that session's myPlayer; the Alive() test keeps a missing player
    // from counting as a match.
    const Kelm::Session* riding = session.get();
    if (riding == nullptr) {
        const World* w = world.Get();
        riding = w != nullptr ? w->session.get() : nullptr;
    }
    return riding != nullptr && riding->myPlayer.Alive() && riding->myPlayer == player;
}

float RiderController::Cadence() const {
    return PowerSource().Cadence(*this);
}

float RiderController::ModelledCadence() const {
    if (const RiderAI* tactics = riderAI.Get(); tactics != nullptr && tactics->NoPedalDescending)
        return 0.0f;
    const float g = gradAngle;
    // Up to a gradAngle of 13 the cadence is kept; from there it shrinks with the slope. At 20 the
    // factor is 1 - 20/80 = 0.75, so a cadence of 90 becomes 67.5.
    const float climb = g < 13.0f ? 1.0f : Mathf::Clamp01(1.0f - g / 80.0f);
    // Slowing on a steepening road drops the cadence; speeding up on an easing one lifts it.
    const float speedTrend = std::clamp((avgSpeedKmph3s - speedKmph()) / 20.0f, -1.0f, 1.0f);
    const float gradTrend = std::clamp((GetAvgGrad5s() - g) / 10.0f, -1.0f, 1.0f);
    const float mph = speedMph();
    // Above 35 mph each further mph adds half a turn: 41 mph adds 3.
    const float spinning = mph > 35.0f ? 0.5f * (mph - 35.0f) : 0.0f;
    return std::min(cadence * climb + cadence * speedTrend * gradTrend * 0.3f + spinning,
                    MaxShownCadence);
}

void RiderController::ReadTrainer() {
    PowerSource().TakeLatePower(*this);
}

// An override of 0 or below is off and leaves the value as it was.
void RiderController::ApplyPowerOverrides() {
    if (masterOverrideWatts > 0.0f)
        watts = masterOverrideWatts;
    if (masterOverrideCadence > 0.0f)
        cadence = masterOverrideCadence;
}

// Turns the slope into a trainer level: scale it, look up a share on the curve, spread that over
// the range and round to a step. With a range of 0 to 100, a step of 5 and a share of 0.625, the
// level is 62.5, which is 12.5 steps, rounded to 12, so 60 comes out.
float RiderController::ResistanceLevel(const Engine::AnimationCurve& curve, float gradAngle,
                                       float difficulty, float downhill,
                                       const Kelm::SupportedResistanceRange& range,
                                       float testLevel) {
    // Written as a negation so that a Step that is not a number fails too; the division below
    // needs a positive one. The result then tells UpdateControllable to send nothing.
    if (!(range.Step > 0.0f))
        return std::numeric_limits<float>::quiet_NaN();
    float g = std::clamp(gradAngle, -20.0f, 20.0f);
    // Climbs and descents have separate factors. A slope of 10 at difficulty 0.5 counts as 5 and
    // is looked up at (5 + 20) / 40 = 0.625.
    if (g > 0.0f)
        g *= difficulty;
    if (g < 0.0f)
        g *= downhill;
    const float share = Mathf::Clamp01(curve.Evaluate((g + 20.0f) / 40.0f));
    // A test level above 0.01 replaces the slope's share but is still held to the range and
    // rounded to a step.
    float level = testLevel > 0.01f ? testLevel : range.Min + (range.Max - range.Min) * share;
    // If Min were above Max this gives Min, where std::clamp would be undefined.
    level = std::max(range.Min, std::min(level, range.Max));
    // The default rounding mode takes halves to the even neighbour.
    return range.Step * std::nearbyint(level / range.Step);
}

void RiderController::UpdateControllable() {
    const float now = static_cast<float>(Engine::Time::TimeSinceStart());
    if (now - lastGradientUpdate < ResistanceInterval || !IsOwnRider())
        return;
    BracBluetoothComponent* link = Link();
    const Kelm::Curves* c = curves.Get();
    if (link == nullptr || link->ControlPoint() == nullptr || c == nullptr)
        return;
    const Kelm::SupportedResistanceRange& range = link->ResistanceRange;
    const World* w = world.Get();
    const float level = ResistanceLevel(
        c->resistanceCurve, gradAngle, ResistanceFactor("trainer_difficulty"),
        ResistanceFactor("downhill_intensity"), range, w != nullptr ? w->RESISTANCE_TEST : 0.0f);
    if (std::isnan(level))
        return;
    // Limited as an int before the cast, so a large level ends at the 16-bit limit instead of
    // wrapping round.
    const auto value = static_cast<std::int16_t>(std::clamp(
        Kelm::RoundHalfEvenToInt(level), static_cast<int>(std::numeric_limits<std::int16_t>::min()),
        static_cast<int>(std::numeric_limits<std::int16_t>::max())));
    // Returns without touching lastGradientUpdate, so once the interval has passed the slope is
    // looked at on each call, and a changed level goes out at once.
    if (Mathf::Approximately(static_cast<float>(value), lastResistanceLevel))
        return;
    Engine::Log::Info("RESISTANCE LEVEL: {} || Min:{} Max:{} Step:{}", value, range.Min, range.Max,
                      range.Step);
    // Through the link, which keeps the level to send again to a trainer back after a lost
    // link and waits for the trainer's answer.
    link->WriteResistanceLevel(value);
    lastResistanceLevel = value;
    lastGradientUpdate = now;
}
