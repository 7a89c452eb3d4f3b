#pragma once

namespace Kelm {
class Curves;
class Tuner;
}  // namespace Kelm

// The speed model that turns a rider's power into speed along the route (world units per
// second), with gradient, wind, mass and braking. Three terms ease towards their targets each
// frame: the forward force, the carried momentum and the descent momentum. Pure functions of
// their inputs, so the rider controller and the online riders share them.
struct RiderSpeedModel {
    // The tuner's five speed factors.
    struct Tuning {
        float forwardForceMultiplier = 2.1f;
        float descentMultiplier = 50;
        float carriedMomentumMultiplier = 0.00125f;
        float carriedMomentumPowerFactor = 0.7f;
        float carriedMomentumWeightFactor = 0.7f;
        static Tuning From(const Kelm::Tuner& tuner);
    };

    // The state carried from frame to frame.
    struct Terms {
        float forwardForce = 0;
        float carriedMomentum = 0;
        float descentMomentum = 0;
    };

    struct Inputs {
        float wpkg = 0;           // power for the forward force, w/kg of the total weight
        float netWatts = 0;       // power for the carried momentum
        float weightKgTotal = 0;  // body, bike and wheels
        float gradAngle = 0;      // degrees, positive uphill
        float breakingForce = 0;  // 0..1; 1 stops the rider
        float dt = 0;             // frame time, s
        float windSpeedMph = 0;
        float windAngleDelta = 0;  // cosine of the wind against the heading
        float aeroCoeff = 1;
        float lastSpeedMph = 0;  // reported speed of the last frame
        float moveSpeed = 1;
        float avoidanceCoeff = 1;
        // The online riders' variant: fixed follow rates, whatever the gradient.
        bool remote = false;
    };

    // A speed below this is a standstill.
    static constexpr float MinSpeed = 0.08f;

    static float AscentPenalty(const Kelm::Curves& curves, float gradAngle);
    static float DescentPenalty(const Kelm::Curves& curves, float gradAngle);
    // Follow rate of the speed terms per second.
    static float MomentumDelta(float gradAngle);
    static float SlopeFactor(const Kelm::Curves& curves, float gradAngle);
    static float WindFactor(const Kelm::Curves& curves, float windSpeedMph, float windAngleDelta,
                            float aeroCoeff, float lastSpeedMph);
    // Cosine of the angle between the wind's direction and the heading, both in degrees.
    static float WindAngleDelta(float windAngleDegrees, float headingDegrees);

    // One frame: eases the terms and returns the speed in world units per second.
    static float Step(const Kelm::Curves& curves, const Tuning& tuning, const Inputs& in,
                      Terms& terms);
};
