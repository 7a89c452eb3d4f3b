#pragma once

// The rider physiology's constants that the career records read. Named RiderEngine because
// the engine layer's namespace already takes the name Engine.
class RiderEngine {
public:
    // W/kg: the highest anaerobic threshold a rider can have.
    static constexpr float AnaerobicMaxThreshold = 22.85f;
};
