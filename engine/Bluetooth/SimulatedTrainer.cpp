/*
 * Advance steps the ride, and the const packet methods encode its current state, so packets made
 * between two steps agree with each other. A control point write changes only the level or who has
 * control; the level becomes a gradient, which the next Advance turns into effort, speed and
 * cadence. Each Advance draws from the seeded generator, so repeating a ride takes the same seed
 * and the same sequence of steps.
 */
#include "engine/Bluetooth/SimulatedTrainer.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace Engine {

namespace {

// Low byte first, with bits above the sixteenth dropped: 1000 (0x03E8) goes out as E8 03.
void PutU16(SimulatedTrainer::Bytes& out, unsigned value) {
    out.push_back(static_cast<std::uint8_t>(value & 0xFF));
    out.push_back(static_cast<std::uint8_t>((value >> 8) & 0xFF));
}

constexpr double Gravity = 9.81;
constexpr double DragArea = 0.3;
constexpr double HalfAirDensity = 0.613;
constexpr double RollingResistance = 0.005;

}  // namespace

SimulatedTrainer::SimulatedTrainer(Options options)
    : options(options),
      random(options.seed),
      level(static_cast<std::int16_t>((options.minLevel + options.maxLevel) / 2)) {
    basePower = std::uniform_real_distribution<double>(160.0, 220.0)(random);
    // A step of 0 works out power and cadence without moving time. Speed would stay at 0, so it is
    // set to its steady value next and the ride starts rolling.
    Advance(0.0);
    speedMs = SteadySpeed(power);
}

double SimulatedTrainer::GradientPercent() const {
    // At least 1, so a range with equal ends does not divide by zero. With 0 to 1000, level 750
    // gives a share of 0.75 and a gradient of 5 percent.
    const double span = std::max(1, options.maxLevel - options.minLevel);
    const double share = std::clamp((level - options.minLevel) / span, 0.0, 1.0);
    return (share - 0.5) * 20.0;
}

double SimulatedTrainer::SteadySpeed(double watts) const {
    const double slope = std::sin(std::atan(GradientPercent() / 100.0));
    const double m = options.riderMassKg;
    const auto needed = [&](double v) {
        return v * m * Gravity * (RollingResistance + slope) +
               DragArea * HalfAirDensity * v * v * v;
    };
    // Halves the range 0 to 40 m/s until it closes on the speed whose needed power equals watts.
    // Downhill the needed power starts below zero and then rises through watts once, so the search
    // still holds: at -10 percent, 80 kg and 0 W it settles near 20 m/s.
    double low = 0.0, high = 40.0;
    for (int i = 0; i < 60; ++i) {
        const double mid = (low + high) / 2.0;
        (needed(mid) < watts ? low : high) = mid;
    }
    return low;
}

void SimulatedTrainer::Advance(double dt) {
    time += dt;
    std::normal_distribution<double> noise(0.0, 0.02);
    // Slowly wandering effort: a long swell and a little noise.
    effortNoise += (noise(random) - effortNoise) * std::min(1.0, dt);
    const double swell = 0.08 * std::sin(2.0 * std::numbers::pi * time / 47.0);
    // Against more resistance the rider pushes harder, and less when it eases.
    const double climb = GradientPercent() / 10.0;  // -1 .. 1
    // A target leaves out swell and climb. Otherwise the gradient shifts effort by up to a
    // quarter: 200 W becomes 250 W at climb 1 and 150 W at -1, before swell and noise.
    power = targetPower > 0.0
                ? std::max(0.0, targetPower * (1.0 + effortNoise))
                : std::max(0.0, basePower * (1.0 + swell + effortNoise) * (1.0 + 0.25 * climb));
    // The exponential share stays below 1 for ordinary steps, so a long step does not overshoot: 2
    // seconds close about 63 percent of the gap.
    const double ease = 1.0 - std::exp(-dt / 2.0);
    speedMs += (SteadySpeed(power) - speedMs) * ease;
    cadence = std::clamp(90.0 - 12.0 * climb + 100.0 * effortNoise, 50.0, 120.0);
    heartRate += (70.0 + 0.45 * power - heartRate) * (1.0 - std::exp(-dt / 20.0));
    const double before = std::floor(crankRevolutions);
    crankRevolutions += cadence / 60.0 * dt;
    // Steps back from the end of the step to the last whole revolution: at 90 rpm and 10.3
    // revolutions, 0.3 / 1.5 gives 0.2 seconds ago. The cadence clamp keeps the divisor above
    // zero.
    if (std::floor(crankRevolutions) != before)
        crankEventTime =
            time - (crankRevolutions - std::floor(crankRevolutions)) / (cadence / 60.0);
}

SimulatedTrainer::Bytes SimulatedTrainer::IndoorBikeData() const {
    // Speed, (cadence,) resistance level and power present.
    const std::vector<Bytes> parts = IndoorBikeDataFragments();
    // Clears the "More Data" bit and puts the speed ahead of the other fields; the + 2 skips each
    // fragment's own flags.
    Bytes out{static_cast<std::uint8_t>(parts[0][0] & ~0x01u), 0x00};
    out.insert(out.end(), parts[1].begin() + 2, parts[1].end());
    out.insert(out.end(), parts[0].begin() + 2, parts[0].end());
    return out;
}

std::vector<SimulatedTrainer::Bytes> SimulatedTrainer::IndoorBikeDataFragments() const {
    const bool withCadence = options.cadenceInIndoorBikeData;
    Bytes first{static_cast<std::uint8_t>(withCadence ? 0x65 : 0x61), 0x00};
    // The cadence goes out in half revolutions per minute, 90 as 180, and its flag bit must match
    // whether it is written.
    if (withCadence)
        PutU16(first, static_cast<unsigned>(std::lround(cadence * 2.0)));
    PutU16(first, static_cast<std::uint16_t>(level));
    PutU16(first, static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(power))));
    Bytes last{0x00, 0x00};
    PutU16(last, static_cast<unsigned>(std::lround(SpeedKmh() * 100.0)));
    return {first, last};
}

void SimulatedTrainer::RestartCounters() {
    crankRevolutions = 0.0;
    crankEventTime = counterOrigin = time;
}

SimulatedTrainer::Bytes SimulatedTrainer::CyclingPowerMeasurement() const {
    // Power and crank revolution data.
    Bytes out{0x20, 0x00};
    PutU16(out, static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(power))));
    PutU16(out, static_cast<unsigned>(static_cast<std::uint64_t>(crankRevolutions) & 0xFFFF));
    // Counts 1/1024 seconds and wraps every 64 seconds: 65 seconds give 66560, sent as 1024. The
    // 64-bit cast before the mask keeps large values in range.
    PutU16(out,
           static_cast<unsigned>(
               static_cast<std::uint64_t>((crankEventTime - counterOrigin) * 1024.0) & 0xFFFF));
    return out;
}

SimulatedTrainer::Bytes SimulatedTrainer::HeartRateMeasurement() const {
    return {0x00, static_cast<std::uint8_t>(std::clamp(std::lround(heartRate), 0L, 255L))};
}

SimulatedTrainer::Bytes SimulatedTrainer::SupportedResistanceLevelRange() const {
    Bytes out;
    PutU16(out, static_cast<std::uint16_t>(options.minLevel));
    PutU16(out, static_cast<std::uint16_t>(options.maxLevel));
    PutU16(out, options.levelStep);
    return out;
}

SimulatedTrainer::Bytes SimulatedTrainer::HandleControlPoint(const Bytes& command) {
    constexpr std::uint8_t Response = 0x80, Success = 0x01, NotSupported = 0x02,
                           InvalidParameter = 0x03, NotPermitted = 0x05;
    if (command.empty())
        return {Response, 0x00, InvalidParameter};
    const std::uint8_t op = command[0];
    if (op == 0x00) {
        controlled = !options.refuseControl;
        return {Response, op, controlled ? Success : NotPermitted};
    }
    if (op != 0x04)
        return {Response, op, NotSupported};
    if (!controlled)
        return {Response, op, NotPermitted};
    if (command.size() != 3)
        return {Response, op, InvalidParameter};
    // Low byte first: 2C 01 is 300, a gradient of -4 percent on the default range. The level
    // changes only after every check has passed.
    const auto wanted = static_cast<std::int16_t>(command[1] | (command[2] << 8));
    if (wanted < options.minLevel || wanted > options.maxLevel)
        return {Response, op, InvalidParameter};
    level = wanted;
    return {Response, op, Success};
}

}  // namespace Engine
