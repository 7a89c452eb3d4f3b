#include "Scripts/Content/Tuner.h"

#include <cmath>
#include <limits>

#include "Scripts/Core/Vendor.h"

namespace Kelm {

namespace {

template <float Tuner::*Field>
void AddMultiplier(Engine::JsonFields<Tuner>& f, const char* key) {
    f.AddCustom(
        key,
        [](const Tuner& tuner, Engine::JsonNode& node) {
            Engine::JsonValue<float>::Write(tuner.*Field, node);
        },
        [key](const Engine::JsonNode& node, Tuner& tuner, Engine::JsonReadContext& context) {
            // Read wide: a number beyond single precision counts as infinite, not as a
            // broken file.
            double value = 0;
            if (!Engine::JsonValue<double>::Read(node, value, context)) {
                return false;
            }
            // Zero and negative values are the service's to choose (0 switches a term off);
            // only what has no float form is refused. Checked before narrowing: a value
            // beyond single precision does not convert. One too small for it becomes 0.
            if (!std::isfinite(value) || std::fabs(value) > std::numeric_limits<float>::max()) {
                Engine::Log::Warning("Tuner: {} {} is not a single-precision number; keeping {}",
                                     key, value, Tuner{}.*Field);
                return true;
            }
            tuner.*Field = static_cast<float>(value);
            return true;
        });
}

}  // namespace

void Tuner::Describe(Engine::JsonFields<Tuner>& f) {
    f.Base<DataItem>();
    AddMultiplier<&Tuner::profileScoreMult>(f, "profileScoreMult");
    AddMultiplier<&Tuner::prizeMoneyMult>(f, "prizeMoneyMult");
    AddMultiplier<&Tuner::rewardsEntrantsBench>(f, "rewardsEntrantsBench");
    AddMultiplier<&Tuner::seasonPointsMult>(f, "seasonPointsMult");
    AddMultiplier<&Tuner::possibleOfferMult>(f, "possibleOfferMult");
    AddMultiplier<&Tuner::zoneForDistMaxZoneMult>(f, "zoneForDistMaxZoneMult");
    AddMultiplier<&Tuner::teamHealthDenominatorMult>(f, "teamHealthDenominatorMult");
    AddMultiplier<&Tuner::signRiderTeamCompetencyMult>(f, "signRiderTeamCompetencyMult");
    AddMultiplier<&Tuner::offerChanceTotalMoney>(f, "offerChanceTotalMoney");
    AddMultiplier<&Tuner::exclusivityThreshold>(f, "exclusivityThreshold");
    AddMultiplier<&Tuner::palmaresTradeValueMult>(f, "palmaresTradeValueMult");
    AddMultiplier<&Tuner::tradeValueWeight>(f, "tradeValueWeight");
    AddMultiplier<&Tuner::pinchCoeff>(f, "pinchCoeff");
    AddMultiplier<&Tuner::forwardForceMultiplier>(f, "forwardForceMultiplier");
    AddMultiplier<&Tuner::descentMultiplier>(f, "descentMultiplier");
    AddMultiplier<&Tuner::carriedMomentumMultiplier>(f, "carriedMomentumMultiplier");
    AddMultiplier<&Tuner::carriedMomentumPowerFactor>(f, "carriedMomentumPowerFactor");
    AddMultiplier<&Tuner::carriedMomentumWeightFactor>(f, "carriedMomentumWeightFactor");
}

std::shared_ptr<const Tuner> Tuner::Instance() {
    if (const Vendor* store = Vendor::Instance(); store && store->myTuner) {
        return store->myTuner;
    }
    return std::make_shared<const Tuner>();
}

}  // namespace Kelm
