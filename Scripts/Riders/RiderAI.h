#pragma once

#include <atomic>

#include "engine/Engine.h"

// STAND-IN for a rider's tactics: only the state the session reads and the energy-gel call.
// The rider AI replaces it.
class RiderAI : public Engine::Component {
    TAVRIN_COMPONENT(RiderAI, Engine::Component)
public:
    // The rider has crossed the finish line; the session worker reads it.
    std::atomic<bool> finished{false};
    bool rolledOut = false;  // the rider has left the start grid or ramp
    // The rider freewheels down a descent: it shows no cadence.
    bool NoPedalDescending = false;
    int energyGelsTaken = 0;
    double StartTime = 0;  // engine time the rider started riding

    // The most w/kg the draft partner may pull with; the tactics lower it while a team-mate
    // rides in front.
    float maxAttractWpkg = 0.7f;
    // First over the line in a road race.
    bool IsWinner = false;
    float MaxAttractWpkg() const { return maxAttractWpkg; }

    // The rider rides (and counts distance) once it has rolled out.
    bool StartedRiding() const { return rolledOut; }

    // This rider does not attack yet, so it never has lately.
    bool HasAttackedVeryRecently() const { return false; }

    // Counts the gel only; the effort boost comes with the rider AI.
    void TakeEnergyGel() { ++energyGelsTaken; }
};
