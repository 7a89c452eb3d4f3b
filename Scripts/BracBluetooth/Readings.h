#pragma once

namespace Kelm {

// The current trainer and sensor values, decoded once per frame.
struct Readings {
    int Power = 0;       // W
    double Speed = 0.0;  // km/h
    int Heartrate = 0;   // bpm
    int Cadence = 0;     // rpm
};

}  // namespace Kelm
