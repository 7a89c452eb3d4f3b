#pragma once

#include <functional>
#include <vector>

#include "Scripts/Metrics/CadenceData.h"

namespace Kelm {

// Cadence over a sliding window of (event time, cumulative revolutions) samples, for
// sensors whose counters wrap: a difference that comes out negative gains the counter's
// overflow.
class CadenceMixin {
public:
    static constexpr double DefaultRevolutionSlidingWindow = 10.0;
    static constexpr double DefaultEventTimeOverflow = 64.0;
    static constexpr double DefaultRevolutionOverflow = 65535.0;
    static constexpr double Eps = 0.000001;

    double revolutionSlidingWindow = DefaultRevolutionSlidingWindow;
    double eventTimeOverflow = DefaultEventTimeOverflow;
    double revolutionOverflow = DefaultRevolutionOverflow;
    int overflowCounter = 0;
    std::vector<CadenceData> cadenceData;
    // The wall clock in seconds; the system clock unless a test sets another.
    std::function<double()> wallClock;

    void InitCadence(double slidingWindow, double timeOverflow, double revolutionsOverflow);
    void AddCadenceData(double time, double revolutions);
    // Revolutions per minute over the window; 0 with fewer than two samples or no time span.
    double ComputeCadence() const;
    void ClearCadenceData() { cadenceData.clear(); }

    double GetTimeDiff(double later, double earlier) const;
    double GetRevDiff(double later, double earlier) const;
    static double GetDiffCore(double later, double earlier, double overflow);

private:
    double Now() const;
};

}  // namespace Kelm
