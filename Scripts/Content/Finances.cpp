#include "Scripts/Content/Finances.h"

#include <algorithm>
#include <cmath>

#include "Scripts/Content/RaceResult.h"
#include "Scripts/Content/Rider.h"
#include "Scripts/Content/Tuner.h"
#include "Scripts/Core/Math.h"
#include "Scripts/Riders/Curves.h"

namespace Kelm {

namespace {

// Truncation toward zero that stays defined for values beyond the int range.
int TruncateToInt(float value) {
    if (std::isnan(value)) {
        return 0;
    }
    if (value >= 2147483520.0f) {
        return 2147483520;
    }
    if (value <= -2147483648.0f) {
        return -2147483647 - 1;
    }
    return static_cast<int>(value);
}

float FtpFactor(const Rider& rider) {
    const Curves* curves = Curves::Instance();
    if (curves == nullptr) {
        return 0.0f;
    }
    return curves->riderFtpTradeValueCurve.Evaluate(rider.stats.ftp / Rider::MaxFTP);
}

}  // namespace

int Finances::GetRiderTradeValue(const Rider& rider, bool absolute) {
    const auto tuner = Tuner::Instance();
    float palmares = 0.0f;
    for (const auto& result : rider.RaceResults()) {
        palmares += static_cast<float>(result->SeasonScore());
    }
    float value = palmares * tuner->palmaresTradeValueMult;
    const float fitness = absolute ? 1.0f : rider.stats.fitness;
    const float ftpFactor = FtpFactor(rider);
    const RiderStats& s = rider.stats;
    float t = 0.0f;
    switch (rider.DisciplineType()) {
        case RiderDisciplineType::AllRounder:
            t = ftpFactor * (s.sprint + s.punchy + s.timeTrial + s.climb) * 0.25f;
            break;
        case RiderDisciplineType::Climber:
            t = ftpFactor;
            break;
        case RiderDisciplineType::TimeTriallist:
        case RiderDisciplineType::Rouler: {
            const float d = rider.weight - 65.0f;
            float w = d < 1.0f ? 0.2f : std::min(d, 5.0f) / 5.0f;
            w = std::clamp(w, 0.5f, 1.0f);
            t = ftpFactor * w;
            break;
        }
        case RiderDisciplineType::Puncheur:
            t = (ftpFactor * 0.4f + 0.6f) * (s.punchy + s.sprint * 0.5f) / 1.5f;
            break;
        case RiderDisciplineType::Sprinter: {
            const float c = (rider.weight - 75.0f) / 10.0f;
            const float f = c < 0.0f ? 0.6f : std::min(c, 0.4f) + 0.6f;
            t = (ftpFactor * 0.2f + 0.8f) * s.sprint * f;
            break;
        }
    }
    value += tuner->tradeValueWeight * fitness * t;
    if (!absolute && !rider.team()) {
        value *= 0.3f;
    }
    return Math::RoundToNearest(TruncateToInt(value), 10);
}

int Finances::GetRiderSalary(const Rider& rider) {
    const int half = GetRiderTradeValue(rider, false) / 2;
    return std::max(std::min(half, 999999999), 12000);
}

}  // namespace Kelm
