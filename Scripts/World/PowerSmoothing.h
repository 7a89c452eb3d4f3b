#pragma once

// How the own rider's displayed power is smoothed.
enum class PowerSmoothing {
    None = 0,
    Avg3s = 1,
};
