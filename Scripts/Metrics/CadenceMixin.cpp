/*
 * Turns a sensor's running counters into revolutions per minute. AddCadenceData appends samples in
 * arrival order and trims the old end of the list; ComputeCadence then compares just the oldest
 * and newest ones left. Both take differences through the same wrap correction, which uses the
 * limits set by InitCadence or their defaults.
 */
#include "Scripts/Metrics/CadenceMixin.h"

#include <fmt/format.h>

#include <chrono>
#include <cmath>

#include "engine/Core/Log.h"

namespace Kelm {

void CadenceMixin::InitCadence(double slidingWindow, double timeOverflow,
                               double revolutionsOverflow) {
    revolutionSlidingWindow = slidingWindow;
    eventTimeOverflow = timeOverflow;
    revolutionOverflow = revolutionsOverflow;
}

double CadenceMixin::Now() const {
    if (wallClock)
        return wallClock();
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

double CadenceMixin::GetDiffCore(double later, double earlier, double overflow) {
    const double difference = later - earlier;
    // Corrects a single wrap: with an overflow of 64, going from 63 to 1 gives -62 + 64 = 2.
    return difference < 0.0 ? difference + overflow : difference;
}

double CadenceMixin::GetTimeDiff(double later, double earlier) const {
    return GetDiffCore(later, earlier, eventTimeOverflow);
}

double CadenceMixin::GetRevDiff(double later, double earlier) const {
    return GetDiffCore(later, earlier, revolutionOverflow);
}

void CadenceMixin::AddCadenceData(double time, double revolutions) {
    const double now = Now();
    if (!cadenceData.empty()) {
        CadenceData& last = cadenceData.back();
        // A repeated reading adds no sample. Refreshing its TimeStamp keeps it from counting as
        // old while the sensor still reports it.
        if (std::abs(last.Time - time) < Eps && std::abs(last.Revolutions - revolutions) < Eps) {
            last.TimeStamp = now;
            return;
        }
        if (revolutions < last.Revolutions)
            ++overflowCounter;
    }
    cadenceData.push_back({time, revolutions, now});
    // Keep two samples at least, so there is always a span to compute over.
    while (cadenceData.size() > 2) {
        const CadenceData& oldest = cadenceData.front();
        const CadenceData& newest = cadenceData.back();
        const bool tooLong = GetTimeDiff(newest.Time, oldest.Time) > revolutionSlidingWindow;
        // Wall-clock age catches what sensor time can't show: after a pause of exactly one
        // overflow the time difference reads 0. The extra second leaves room for late delivery.
        const bool tooOld = newest.TimeStamp - oldest.TimeStamp > revolutionSlidingWindow + 1.0;
        if (!tooLong && !tooOld)
            break;
        cadenceData.erase(cadenceData.begin());
    }
}

double CadenceMixin::ComputeCadence() const {
    if (cadenceData.size() < 2)
        return 0.0;
    const CadenceData& oldest = cadenceData.front();
    const CadenceData& newest = cadenceData.back();
    const double span = GetTimeDiff(newest.Time, oldest.Time);
    // Keeps the division below from running on a zero span.
    if (span < Eps)
        return 0.0;
    // With the default limits, samples (60, 100) and (4, 112) span 4 - 60 + 64 = 8 seconds and 12
    // revolutions, so 12 * 60 / 8 = 90.
    const double cadence = GetRevDiff(newest.Revolutions, oldest.Revolutions) * 60.0 / span;
    std::string samples;
    for (const CadenceData& sample : cadenceData) {
        if (!samples.empty())
            samples += ", ";
        samples += fmt::format("({}, {})", sample.Time, sample.Revolutions);
    }
    Engine::Log::Info("ComputeCadence: cadenceData {}, {}", samples, cadence);
    return cadence;
}

}  // namespace Kelm
