#include "Scripts/Core/Math.h"

#include <cstdint>
#include <limits>
#include <stdexcept>

namespace Kelm {

float Math::rcoeffc(float value) {
    return Engine::Mathf::Clamp01(1.0f - value);
}

int Math::Pow(int, int) {
    throw std::logic_error("Math.Pow is not implemented");
}

float Math::easeInQuartCoeff(float coeff) {
    return coeff * coeff * coeff * coeff;
}

float Math::easeOutQuartCoeff(float coeff) {
    float c = coeff - 1.0f;
    return 1.0f - c * c * c * c;
}

float Math::easeInQuart(float t, float b, float c, float d) {
    float x = t / d;
    return c * x * x * x * x + b;
}

float Math::easeOutQuart(float t, float b, float c, float d) {
    float x = t / d - 1.0f;
    return b - c * (x * x * x * x - 1.0f);
}

float Math::NormalizeAngle(float angle) {
    if (!std::isfinite(angle))
        return angle;
    // Large angles are first brought near the range so the loops stay short.
    // A whole number of turns above 0 still ends at 360, as the subtraction would.
    if (std::fabs(angle) > 3600.0f) {
        const bool positive = angle > 0.0f;
        angle = std::fmod(angle, 360.0f);
        if (positive && angle == 0.0f)
            return 360.0f;
    }
    while (angle > 360.0f)
        angle -= 360.0f;
    while (angle < 0.0f)
        angle += 360.0f;
    return angle;
}

float Math::ClampAngle(float angle, float min, float max) {
    auto signedAngle = [](float a) {
        a = NormalizeAngle(a);
        return a > 180.0f ? a - 360.0f : a;
    };
    angle = signedAngle(angle);
    min = signedAngle(min);
    max = signedAngle(max);
    if (angle < min)
        return min;
    if (angle > max)
        return max;
    return angle;
}

Engine::Vector3 Math::RotatePointAroundPivot(const Engine::Vector3& point,
                                             const Engine::Vector3& pivot,
                                             const Engine::Vector3& angles) {
    return pivot + Engine::Quaternion::Euler(angles) * (point - pivot);
}

Engine::Vector3 Math::GetPointOnCircumference(float angle, float radius) {
    return Engine::Vector3(std::cos(angle) * radius, 0.0f, std::sin(angle) * radius);
}

float Math::AngleDir(const Engine::Vector3& fwd, const Engine::Vector3& targetDir,
                     const Engine::Vector3& up) {
    float dir = Engine::Vector3::Dot(Engine::Vector3::Cross(fwd, targetDir), up);
    if (dir > 0.0f)
        return 1.0f;
    if (dir < 0.0f)
        return -1.0f;
    return 0.0f;
}

int Math::RoundToNearest(int i, int nearest) {
    if (nearest <= 0 || nearest % 10 != 0) {
        throw std::out_of_range("nearest: Must round to a positive multiple of 10");
    }
    // Integer division truncates toward zero: halves round up for positive values. Worked in
    // 64 bits so the half step cannot overflow; a step past the int range stays one below.
    const std::int64_t n = nearest;
    std::int64_t rounded = ((i + n * 5 / 10) / n) * n;
    if (rounded > std::numeric_limits<int>::max())
        rounded -= n;
    return static_cast<int>(rounded);
}

float Math::RoundToNearest(float value, float nearest) {
    if (!(nearest > 0.0f))
        throw std::out_of_range("nearest: Must round to a positive value");
    return std::nearbyint(value / nearest) * nearest;  // default rounding: halves to even
}

float Math::NormalizedPower(const std::vector<float>& powers) {
    constexpr std::size_t window = 30;
    if (powers.size() < window)
        return 0.0f;
    double sumOfFourth = 0.0;
    std::size_t means = 0;
    for (std::size_t i = 0; i + window <= powers.size(); ++i) {
        float sum = 0.0f;
        for (std::size_t k = i; k < i + window; ++k)
            sum += powers[k];
        float mean = sum / static_cast<float>(window);
        float squared = mean * mean;
        sumOfFourth += static_cast<double>(squared * squared);
        ++means;
    }
    return static_cast<float>(std::pow(sumOfFourth / static_cast<double>(means), 0.25));
}

}  // namespace Kelm
