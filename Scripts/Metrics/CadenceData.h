#pragma once

namespace Kelm {

// One sample of the sliding-window cadence: the sensor's event time (seconds), its
// cumulative revolutions and the wall-clock time the sample was taken or last seen again.
struct CadenceData {
    double Time = 0.0;
    double Revolutions = 0.0;
    double TimeStamp = 0.0;
};

}  // namespace Kelm
