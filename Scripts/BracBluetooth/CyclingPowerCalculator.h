#pragma once

namespace Kelm::Bluetooth {

// The power a rider needs to hold a ground speed, for a speed sensor without a power meter.
class CyclingPowerCalculator {
public:
    // Watts per kilogram at the speed against the headwind (both mph); the air term keeps
    // the sign of the air speed, so a tailwind faster than the rider gives it back.
    static double CalculateWattsPerKg(double groundSpeedMph, double headwindMph, double riderMassKg,
                                      double dragArea, double rollingResistanceCoefficient,
                                      double gradientPercent);
};

}  // namespace Kelm::Bluetooth
