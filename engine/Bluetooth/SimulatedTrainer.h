#pragma once

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

namespace Engine {

// A smart trainer with a rider on it, for play without hardware and for tests: the rider's
// effort follows a seeded profile, the trainer's resistance level acts as a road gradient
// (half the range is flat), and power, speed, cadence and heart rate follow from both. It
// speaks the standard byte formats of the Fitness Machine, Cycling Power and Heart Rate
// services and answers its control point as a machine does.
class SimulatedTrainer {
public:
    using Bytes = std::vector<std::uint8_t>;

    struct Options {
        std::uint64_t seed = 1;
        // Resistance range in the units of the range characteristic (tenths).
        std::int16_t minLevel = 0;
        std::int16_t maxLevel = 1000;
        std::uint16_t levelStep = 10;
        // The machine refuses Request Control (another app holds it).
        bool refuseControl = false;
        double riderMassKg = 80.0;
        // Whether Indoor Bike Data carries the cadence (else only the power meter's crank
        // data gives it).
        bool cadenceInIndoorBikeData = true;
    };

    explicit SimulatedTrainer(Options options);

    // Moves the ride on by dt seconds.
    void Advance(double dt);
    // The rider on the trainer holds this power (with a little noise), as one who follows a
    // target on a screen does; 0 goes back to the rider's own wandering effort.
    void SetTargetPower(double watts) { targetPower = std::max(0.0, watts); }
    double TargetPower() const { return targetPower; }

    // The level last set, and the gradient in percent it stands for (-10 .. 10).
    std::int16_t Level() const { return level; }
    double GradientPercent() const;
    double PowerWatts() const { return power; }
    double SpeedKmh() const { return speedMs * 3.6; }
    double CadenceRpm() const { return cadence; }
    double HeartRateBpm() const { return heartRate; }

    // Packets.
    Bytes IndoorBikeData() const;
    // The same record in two notifications: everything but the speed with "More Data" set,
    // then the speed.
    std::vector<Bytes> IndoorBikeDataFragments() const;
    Bytes CyclingPowerMeasurement() const;
    Bytes HeartRateMeasurement() const;
    Bytes SupportedResistanceLevelRange() const;
    // The machine's response to a control point write (0x80, op code, result).
    Bytes HandleControlPoint(const Bytes& command);

    // The machine forgets who controls it (a reset, another app), so its next command is
    // refused until control is asked for again.
    void DropControl() { controlled = false; }
    // The crank counters start again from 0, as after a battery change.
    void RestartCounters();

private:
    // The speed at which the power holds the rider on the level's gradient, in m/s.
    double SteadySpeed(double watts) const;

    Options options;
    std::mt19937_64 random;
    double basePower;
    double targetPower = 0.0;
    double time = 0.0;
    double effortNoise = 0.0;
    double power = 0.0;
    double speedMs = 0.0;
    double cadence = 0.0;
    double heartRate = 70.0;
    double crankRevolutions = 0.0;
    double crankEventTime = 0.0;  // seconds of the last whole revolution
    double counterOrigin = 0.0;   // seconds at which the crank counters last started
    std::int16_t level;
    bool controlled = false;
};

}  // namespace Engine
