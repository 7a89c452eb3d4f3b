#pragma once

#include <memory>
#include <string>

#include "Scripts/Content/DataItem.h"

namespace Kelm {

// The balance multipliers of the career economy and of the speed model. The web service
// delivers one per player (file "TUNER" of dataset "misc"); the game never writes it, and
// without one every reader gets the defaults below.
class Tuner : public DataItem {
public:
    std::string id;  // the file name; not stored

    float profileScoreMult = 2;
    float prizeMoneyMult = 20;
    float rewardsEntrantsBench = 30;
    float seasonPointsMult = 1.5f;
    float possibleOfferMult = 1;
    float zoneForDistMaxZoneMult = 1;
    float teamHealthDenominatorMult = 1;
    float signRiderTeamCompetencyMult = 1;
    float offerChanceTotalMoney = 3000000;
    float exclusivityThreshold = 30000;
    float palmaresTradeValueMult = 8;
    float tradeValueWeight = 250000;
    float pinchCoeff = 0.2f;
    // The speed model's factors; the tuning curves are authored around them
    // (Scripts/Riders/SpeedCalibration.md).
    float forwardForceMultiplier = 2.1f;
    float descentMultiplier = 50;
    float carriedMomentumMultiplier = 0.00125f;
    float carriedMomentumPowerFactor = 0.7f;
    float carriedMomentumWeightFactor = 0.7f;

    // The delivered tuner of the data store, or a new record with the defaults (made anew on
    // every call, never stored).
    static std::shared_ptr<const Tuner> Instance();

    // A delivered value that is infinite, not a number or beyond single precision would turn
    // pools, prices and trade values into infinities or undefined whole numbers: such a field
    // keeps its default and the reading logs a warning. Zero and negative values are kept.
    static void Describe(Engine::JsonFields<Tuner>& f);
};

}  // namespace Kelm
