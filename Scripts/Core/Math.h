#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/Math/Math.h"

namespace Kelm {

// Small numeric operations shared across the game. Single precision unless stated.
class Math {
public:
    static float Rcoeff(float value) { return 1.0f - value; }
    static float rcoeff(float value) { return Rcoeff(value); }
    static float rcoeffc(float value);
    static float ReverseNumber(float value, float min, float max) { return min + max - value; }
    static float reverseNumber(float value, float min, float max) {
        return ReverseNumber(value, min, max);
    }
    static float Normalize(float val, float min, float max) { return (val - min) / (max - min); }
    static bool IsApproximatelyZero(float value, float epsilon = 0.0001f) {
        return std::fabs(value) < epsilon;
    }
    // Never implemented; kept so nothing silently computes a wrong power.
    [[noreturn]] static int Pow(int rank, int v);

    static float easeInQuartCoeff(float coeff);
    static float easeOutQuartCoeff(float coeff);
    static float easeInQuart(float t, float b, float c, float d);
    static float easeOutQuart(float t, float b, float c, float d);

    static float NormalizeAngle(float angle);
    static float ClampAngle(float angle, float min, float max);
    static Engine::Vector3 RotatePointAroundPivot(const Engine::Vector3& point,
                                                  const Engine::Vector3& pivot,
                                                  const Engine::Vector3& angles);
    static Engine::Vector3 GetPointOnCircumference(float angle, float radius);
    static float AngleDir(const Engine::Vector3& fwd, const Engine::Vector3& targetDir,
                          const Engine::Vector3& up);

    static int RoundToNearest(int i, int nearest);
    static float RoundToNearest(float value, float nearest);
    static bool GetBitValue(std::uint8_t value, int index) { return ((value >> index) & 1) != 0; }
    static bool GetBitValue(std::uint16_t value, int index) { return ((value >> index) & 1) != 0; }
    static std::uint16_t ToUShort(std::uint8_t byte1, std::uint8_t byte2) {
        return static_cast<std::uint16_t>(byte1 + 256 * byte2);
    }

    // Normalized power of a recorded ride, in watts, from its samples' `power`.
    template <typename Waypoint>
    static float CalculateNormalizedPower(const std::vector<Waypoint>* waypoints) {
        if (waypoints == nullptr)
            return 0.0f;
        std::vector<float> powers;
        powers.reserve(waypoints->size());
        for (const Waypoint& w : *waypoints)
            powers.push_back(static_cast<float>(w.power));
        return NormalizedPower(powers);
    }
    // The same over plain power samples: the fourth root of the mean fourth power of the
    // 30-sample rolling means; 0 with fewer than 30 samples.
    static float NormalizedPower(const std::vector<float>& powers);
};

}  // namespace Kelm
