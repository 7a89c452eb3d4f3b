#pragma once

// What every set-up that rides the player's own rider asks before it starts.
namespace PowerSourceCheck {

constexpr const char* NoPowerSourceQuestion =
    "You have not paired a power source. Are you sure you want to continue without it? Your "
    "avatar may not be able to move.";

// A device sits in the Power or the Speed slot of the trainer link (a heart-rate or cadence
// sensor alone moves nobody).
bool Paired();

}  // namespace PowerSourceCheck
