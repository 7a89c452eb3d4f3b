#include "Scripts/Content/Tuner.h"

#include <cmath>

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
            float value = 0;
            if (!Engine::JsonValue<float>::Read(node, value, context)) {
                return false;
            }
            if (!std::isfinite(value) || value <= 0) {
                Engine::Log::Warning("Tuner: {} {} is not a positive number; keeping {}", key,
                                     value, Tuner{}.*Field);
                return true;
            }
            tuner.*Field = value;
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
