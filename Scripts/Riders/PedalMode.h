#pragma once

// How a rider pedals; stored as an integer.
enum class PedalMode {
    None = 0,
    Casual = 1,
    Effort = 2,
    Suffer = 3,
    OutOfSaddle = 4,
    Sprint = 5,
    Aero = 6,
    Victory = 7,
};
