#pragma once

namespace Kelm {

// A test override of the trainer readings, held by the world. Off unless scene data or a
// test turns it on, so real trainer readings reach the rider by default.
struct TestMetricsReading {
    bool enabled = false;
    int Power = 0;          // W
    int Cadence = 0;        // rpm
    int Heartrate = 0;      // bpm
    float SpeedMph = 0.0f;  // mph
};

}  // namespace Kelm
