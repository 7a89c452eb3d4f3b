#include "Scripts/Content/Finances.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "Scripts/Content/IntRange.h"
#include "Scripts/Content/RaceResult.h"
#include "Scripts/Content/Rider.h"
#include "Scripts/Content/Tuner.h"
#include "Scripts/Core/Math.h"
#include "Scripts/Riders/Curves.h"
#include "engine/Core/Log.h"

namespace Kelm {

namespace {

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
        try {
            palmares += static_cast<float>(result->SeasonScore());
        } catch (const std::logic_error& error) {
            // A result that cannot be scored yet adds nothing rather than failing every
            // caller (ratings, salaries, road captains) out of its frame.
            Engine::Log::Warning("Trade value of {}: race result {} skipped: {}",
                                 rider.FullNameNatural(), result->id, error.what());
        }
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
    // Rounding adds 5 first: keep room for it at the top of the range.
    const int whole = std::min(TruncateToInt(value), std::numeric_limits<int>::max() - 5);
    return Math::RoundToNearest(whole, 10);
}

int Finances::GetRiderSalary(const Rider& rider) {
    const int half = GetRiderTradeValue(rider, false) / 2;
    return std::max(std::min(half, 999999999), 12000);
}

}  // namespace Kelm
