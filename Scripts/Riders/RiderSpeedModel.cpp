/*
 * Computes a rider's speed for one frame from power, slope, wind, weight and braking. Step builds
 * a target for each of three terms from the curves and helper factors, eases the caller's Terms
 * towards them, and scales their sum into a speed. The caller must keep the same Terms from frame
 * to frame, since they are the model's only memory.
 */
#include "Scripts/Riders/RiderSpeedModel.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "Scripts/Content/Curves.h"
#include "Scripts/Content/Tuner.h"
#include "engine/Math/Mathf.h"

namespace {

using Engine::Mathf;

constexpr float BaseFollowRate = 2.0f / 9.0f;
constexpr float RemoteDescentFollowRate = 1.0f / 15.0f;

}  // namespace

RiderSpeedModel::Tuning RiderSpeedModel::Tuning::From(const Kelm::Tuner& tuner) {
    return {tuner.forwardForceMultiplier, tuner.descentMultiplier, tuner.carriedMomentumMultiplier,
            tuner.carriedMomentumPowerFactor, tuner.carriedMomentumWeightFactor};
}

float RiderSpeedModel::AscentPenalty(const Kelm::Curves& curves, float gradAngle) {
    return curves.gravityCoeffCurve.Evaluate(gradAngle / 30.0f);
}

float RiderSpeedModel::DescentPenalty(const Kelm::Curves& curves, float gradAngle) {
    // Maps 0 to -25 degrees onto 0..1; uphill reads the curve at 0 and steeper descents at 1.
    const float x = gradAngle < -25.0f ? 1.0f : gradAngle > 0.0f ? 0.0f : gradAngle / -25.0f;
    return curves.descentCoeffCurve.Evaluate(x);
}

float RiderSpeedModel::MomentumDelta(float gradAngle) {
    if (gradAngle < 0.0f)
        return BaseFollowRate;
    // Climbs make the terms react faster: the rate doubles at 15 degrees and stops growing at 25.
    return BaseFollowRate * (1.0f + std::min(gradAngle, 25.0f) / 15.0f);
}

float RiderSpeedModel::SlopeFactor(const Kelm::Curves& curves, float gradAngle) {
    if (gradAngle <= 0.0f)
        return 1.0f;
    // From 10 degrees up the carried momentum target turns negative for positive power, so it
    // takes speed away.
    if (gradAngle >= 10.0f)
        return -1.0f;
    return curves.carriedMomentumCurve.Evaluate(gradAngle);
}

float RiderSpeedModel::WindFactor(const Kelm::Curves& curves, float windSpeedMph,
                                  float windAngleDelta, float aeroCoeff, float lastSpeedMph) {
    const float p = curves.windPenaltyCurve.Evaluate(windSpeedMph * windAngleDelta / 30.0f *
                                                     (1.0f - 0.2f * (1.0f - aeroCoeff)));
    const float v = (lastSpeedMph - 45.0f) / 15.0f;
    // Full effect up to 45 mph, then a linear fall to half at 60 mph: 52.5 mph gives 0.75.
    const float fast = v < 0.0f ? 1.0f : 1.0f - 0.5f * std::min(v, 1.0f);
    return (1.0f - 0.4f * p) * fast;
}

float RiderSpeedModel::WindAngleDelta(float windAngleDegrees, float headingDegrees) {
    const float h = Mathf::Repeat(headingDegrees, 360.0f);
    float d = Mathf::Repeat(windAngleDegrees - h, 360.0f);
    if (d > 180.0f)
        d -= 360.0f;
    return std::cos(d * std::numbers::pi_v<float> / 180.0f);
}

float RiderSpeedModel::Step(const Kelm::Curves& curves, const Tuning& tuning, const Inputs& in,
                            Terms& terms) {
    const float g = in.gradAngle;
    const float brake = 1.0f - in.breakingForce;
    const float w = in.weightKgTotal;

    float forward = in.wpkg * tuning.forwardForceMultiplier * brake *
                    (1.0f - AscentPenalty(curves, g)) * (1.0f - DescentPenalty(curves, g));
    float descent = 0.0f;
    if (g < 0.0f) {
        // Weight moves the rider along the descent curve: 80 kg adds 1.6 to the slope, so 5
        // degrees down reads it at 6.6 / 21.8, about 0.30.
        const float c = curves.descentCoeffCurve.Evaluate((std::fabs(g) + 0.02f * w) / 21.8f);
        // Pedalling counts for less as the descent steepens: half at -15 degrees, nothing from
        // -30.
        forward *= 1.0f - Mathf::Clamp01(g / -30.0f);
        descent = brake * c * tuning.descentMultiplier;
    }

    const float r = MomentumDelta(g);
    const float k =
        WindFactor(curves, in.windSpeedMph, in.windAngleDelta, in.aeroCoeff, in.lastSpeedMph);
    const float forwardRate = in.remote ? BaseFollowRate : r;
    const float descentRate = in.remote ? RemoteDescentFollowRate : 0.3f * r;

    // The clamp limits a long frame to reaching the target, never passing it.
    terms.forwardForce += Mathf::Clamp01(forwardRate * in.dt) * (forward * k - terms.forwardForce);
    const float carried =
        tuning.carriedMomentumMultiplier * brake * SlopeFactor(curves, g) *
        (in.netWatts / 250.0f * tuning.carriedMomentumPowerFactor *
         (tuning.carriedMomentumWeightFactor * std::clamp(w, 0.0f, 120.0f) / 80.0f + 1.0f)) *
        k;
    terms.carriedMomentum +=
        Mathf::Clamp01(forwardRate * in.dt) * (carried - terms.carriedMomentum);
    terms.descentMomentum +=
        Mathf::Clamp01(descentRate * in.dt) * (descent * k - terms.descentMomentum);

    // The brake also scales the eased sum, so a full brake stops the rider in this frame while the
    // terms still hold momentum.
    const float speed = in.moveSpeed * brake * in.avoidanceCoeff *
                        (terms.forwardForce + terms.carriedMomentum + terms.descentMomentum);
    return speed < MinSpeed ? 0.0f : speed;
}
