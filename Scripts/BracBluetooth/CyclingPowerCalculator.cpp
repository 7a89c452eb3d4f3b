/*
 * Adds up the power spent on rolling resistance, air drag and climbing, then divides by the
 * rider's mass, which must therefore not be 0.
 */
#include "Scripts/BracBluetooth/CyclingPowerCalculator.h"

#include <cmath>

namespace Kelm::Bluetooth {

// Example: 20 mph, no wind, 75 kg, drag area 0.3, coefficient 0.005 and no gradient give 32.9 W
// rolling plus 131.4 W drag, about 2.19 W/kg.
double CyclingPowerCalculator::CalculateWattsPerKg(double groundSpeedMph, double headwindMph,
                                                   double riderMassKg, double dragArea,
                                                   double rollingResistanceCoefficient,
                                                   double gradientPercent) {
    constexpr double MetresPerSecondPerMph = 0.44704;
    constexpr double Gravity = 9.81;
    constexpr double HalfAirDensity = 0.613;
    const double v = groundSpeedMph * MetresPerSecondPerMph;
    const double air = v + headwindMph * MetresPerSecondPerMph;
    const double rolling = v * riderMassKg * rollingResistanceCoefficient * Gravity;
    const double drag = dragArea * HalfAirDensity * air * air * air;
    // The gradient is rise over run, so atan turns it into the slope angle: 10 percent is about
    // 5.7 degrees.
    const double climbing =
        v * riderMassKg * Gravity * std::sin(std::atan(gradientPercent / 100.0));
    return (rolling + drag + climbing) / riderMassKg;
}

}  // namespace Kelm::Bluetooth
