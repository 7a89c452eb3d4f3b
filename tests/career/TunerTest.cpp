/*
 * Checks where tuning multipliers come from and what JSON may do to them. Tuner::Instance() is
 * asked in three states: with no store, with a store that holds no tuner, and with a tuner set on
 * the store, where it must return that very object. The JSON tests read text over a default-built
 * Tuner, so a key that is absent or unusable leaves the built-in number standing.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "CareerFixture.h"
#include "Scripts/Content/Tuner.h"
#include "engine/Services/Json.h"
#include "support/TestPaths.h"

using Kelm::Tuner;

namespace {

// A file that cannot be opened gives an empty string and no error here, so callers assert on the
// result of the parse.
std::string Fixture(const std::string& name) {
    std::ifstream in(TestFixturesDir().string() + "/career/" + name);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

TEST(Tuner, WithoutStoreInstanceGivesFreshDefaults) {
    auto a = Tuner::Instance();
    auto b = Tuner::Instance();
    // Both pointers are still held, so differing addresses prove two separate objects.
    EXPECT_NE(a.get(), b.get());
    EXPECT_EQ(a->prizeMoneyMult, 20);
    EXPECT_EQ(a->rewardsEntrantsBench, 30);
    EXPECT_EQ(a->seasonPointsMult, 1.5f);
    EXPECT_EQ(a->offerChanceTotalMoney, 3000000);
    EXPECT_EQ(a->tradeValueWeight, 250000);
    EXPECT_EQ(a->carriedMomentumMultiplier, 0.00125f);
    EXPECT_EQ(b->pinchCoeff, 0.2f);
}

TEST(Tuner, StoreWithoutDeliveredTunerGivesDefaults) {
    Engine::Runtime runtime;
    Vendor& store = CareerFixture::MakeStore(runtime);
    // Confirms that a store is registered, so the default below comes from its missing tuner and
    // not from a missing store.
    ASSERT_EQ(Vendor::Instance(), &store);
    EXPECT_EQ(Tuner::Instance()->palmaresTradeValueMult, 8);
}

TEST(Tuner, DeliveredTunerKeepsMissingFieldsAtDefaults) {
    Engine::Runtime runtime;
    Vendor& store = CareerFixture::MakeStore(runtime);
    store.myTuner = std::make_shared<Tuner>();
    ASSERT_TRUE(Engine::Json::FromText(Fixture("tuner-prize-only.json"), *store.myTuner).Ok());
    auto tuner = Tuner::Instance();
    EXPECT_EQ(tuner.get(), store.myTuner.get());
    EXPECT_EQ(tuner->prizeMoneyMult, 10);
    EXPECT_EQ(tuner->profileScoreMult, 2);
    EXPECT_EQ(tuner->forwardForceMultiplier, Tuner{}.forwardForceMultiplier);
}

TEST(Tuner, EveryFiniteDeliveredValueIsKeptAndTheRestKeepTheirDefaults) {
    Engine::LogCapture log;
    Tuner tuner;
    ASSERT_TRUE(Engine::Json::FromText(Fixture("tuner-bad-values.json"), tuner).Ok());
    // Zero switches a term off; negative values are the service's to choose.
    EXPECT_EQ(tuner.prizeMoneyMult, 0);
    EXPECT_EQ(tuner.rewardsEntrantsBench, -30);
    EXPECT_EQ(tuner.palmaresTradeValueMult, 4);
    // Below single precision it is the nearest float, 0.
    EXPECT_EQ(tuner.exclusivityThreshold, 0);
    // Not numbers, infinite, or beyond single precision: the defaults stay.
    EXPECT_EQ(tuner.teamHealthDenominatorMult, 1);
    EXPECT_EQ(tuner.tradeValueWeight, 250000);
    EXPECT_EQ(tuner.seasonPointsMult, 1.5f);
    EXPECT_EQ(tuner.profileScoreMult, 2);
    // One warning for each of the four fields that kept a default; the zero, the negative and the
    // underflowing value log none.
    EXPECT_EQ(log.Count(Engine::LogLevel::Warning, "Tuner"), 4);
    EXPECT_EQ(log.Count(Engine::LogLevel::Warning, "seasonPointsMult"), 1);

    Tuner off;
    ASSERT_TRUE(Engine::Json::FromText(R"({"pinchCoeff":0,"prizeMoneyMult":0})", off).Ok());
    EXPECT_EQ(off.pinchCoeff, 0.0f);
    EXPECT_EQ(off.prizeMoneyMult, 0.0f);
}

TEST(Tuner, WritesEveryMultiplierUnderItsName) {
    const Engine::JsonNode node = Engine::Json::ToJson(Tuner{});
    EXPECT_EQ(node.at("descentMultiplier").get<double>(), 50.0);
    // The comparison is exact in double: 0.7f merely widened would be about 0.69999999 and fail.
    EXPECT_EQ(node.at("carriedMomentumWeightFactor").get<double>(), 0.7);
    EXPECT_EQ(node.size(), 3u + 18u);  // the record base's three keys, then the multipliers
}
