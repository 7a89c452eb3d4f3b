/*
 * Tests how a rider's stored stats turn into FTP, threshold, zones, type, rating and money, and
 * how training changes fitness and fatigue. The parameter tables hold small cases whose results
 * can be worked by hand, and fixture tests store teams, staff, races and results where a value
 * depends on them. FTP and the anaerobic threshold feed a zone curve that is built on first use
 * and kept, so a test that changes stats needs a new rider or an explicit rebuild. The last tests
 * cover input that is not finite or out of range, from method arguments as well as from a file.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "CareerFixture.h"
#include "Scripts/Content/Map.h"
#include "Scripts/Content/PlayerData.h"
#include "Scripts/Content/Race.h"
#include "Scripts/Content/RaceResult.h"
#include "Scripts/Content/Rider.h"
#include "Scripts/Content/Route.h"
#include "Scripts/Content/Tuner.h"
#include "engine/Services/Json.h"

using Kelm::Rider;
using Kelm::RiderDisciplineType;
using Kelm::TeamRole;

namespace {

// Sets the abilities and the weight and leaves FTP and fitness at their defaults, so tests that
// depend on those set them afterwards.
Rider MakeRider(float sprint, float climb, float punchy, float timeTrial, float weight) {
    Rider rider;
    rider.stats.sprint = sprint;
    rider.stats.climb = climb;
    rider.stats.punchy = punchy;
    rider.stats.timeTrial = timeTrial;
    rider.weight = weight;
    return rider;
}

}  // namespace

// The teamCar flag means a session that has no rider of its own; the difficulty is used when a
// session exists.
struct FtpCase {
    float ftp;
    float fitness;
    bool inSession;
    bool teamCar;
    float difficulty;
    float expected;
};

class RiderFtp : public CareerFixture, public ::testing::WithParamInterface<FtpCase> {};

TEST_P(RiderFtp, FitnessScalesAndSessionsCap) {
    const FtpCase& c = GetParam();
    if (c.inSession) {
        world->session = std::make_shared<Kelm::Session>();
        world->session->difficultyPowerMult = c.difficulty;
        if (!c.teamCar) {
            world->session->rider = std::make_shared<Rider>();
        }
    }
    Rider rider;
    rider.stats.ftp = c.ftp;
    rider.stats.fitness = c.fitness;
    EXPECT_NEAR(rider.FTP(), c.expected, 1e-5f);
    // FTP() also records the cap it used. Without a session, or without a rider in it, no cap
    // applies and the field stays 0.
    if (c.inSession && !c.teamCar) {
        EXPECT_NEAR(rider.maxFTPTest, Rider::MaxFTP * c.difficulty, 1e-5f);
    } else {
        EXPECT_EQ(rider.maxFTPTest, 0.0f);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, RiderFtp,
                         ::testing::Values(FtpCase{6.8f, 1, false, false, 1, 6.8f},
                                           FtpCase{4, 0, false, false, 1, 3.6f},
                                           FtpCase{5, 0.5f, false, false, 1, 4.75f},
                                           FtpCase{6.8f, 1, true, false, 0.5f, 3.4f},
                                           FtpCase{6.8f, 0, true, false, 0.5f, 3.06f},
                                           FtpCase{3, 1, true, false, 0.5f, 3.0f},
                                           FtpCase{6.8f, 1, true, true, 0.5f, 6.8f}));

// Climbing is missing here because the test holds it at 0.
struct ThresholdCase {
    float sprint, punchy, timeTrial, fitness;
    float expected;
};

class RiderThreshold : public CareerFixture, public ::testing::WithParamInterface<ThresholdCase> {};

// The curve input is a weighted mean in which sprint carries 3 of 6.5 parts, and punchy, time
// trial and fitness share the other 3.5. A sprint that is not a number ends at the lower bound of
// 15.
TEST_P(RiderThreshold, FollowsTheCurveWithinItsBounds) {
    const ThresholdCase& c = GetParam();
    Rider rider = MakeRider(c.sprint, 0, c.punchy, c.timeTrial, 70);
    rider.stats.fitness = c.fitness;
    EXPECT_NEAR(rider.AnaerobicThreshold(), c.expected, 1e-4f);
}

// The fixture curve gives 15 + 7.85 x.
INSTANTIATE_TEST_SUITE_P(Cases, RiderThreshold,
                         ::testing::Values(ThresholdCase{0, 0, 0, 0, 15.0f},
                                           ThresholdCase{1, 1, 1, 1, 22.85f},
                                           ThresholdCase{1, 0, 0, 0, 15.0f + 7.85f * 3 / 6.5f},
                                           ThresholdCase{0, 1, 1, 1, 15.0f + 7.85f * 3.5f / 6.5f},
                                           ThresholdCase{NAN, 0, 0, 0, 15.0f}));

TEST_F(CareerFixture, ThresholdIsClampedWhateverTheCurve) {
    // This curve starts at 0 and overshoots to 2, yet the threshold is held between 15 and 22.85
    // W/kg.
    curves->anaerobicThresholdCurve = Engine::AnimationCurve::Linear(0, 0, 1, 2);
    EXPECT_EQ(MakeRider(0, 0, 0, 0, 70).AnaerobicThreshold(), 15.0f);
    EXPECT_EQ(MakeRider(1, 1, 1, 1, 70).AnaerobicThreshold(), 22.85f);
}

struct TypeCase {
    float sprint, climb, punchy, timeTrial, weight;
    RiderDisciplineType expected;
};

class RiderType : public ::testing::TestWithParam<TypeCase> {};

// Scores are compared in the order of the types, and an equal later score replaces the earlier
// one, so reordering the types would change the result of ties.
TEST_P(RiderType, BestScoreWinsLaterTypesOnTies) {
    const TypeCase& c = GetParam();
    EXPECT_EQ(MakeRider(c.sprint, c.climb, c.punchy, c.timeTrial, c.weight).DisciplineType(),
              c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RiderType,
    ::testing::Values(
        // Equal abilities: no deviation, an all-rounder at any weight.
        TypeCase{0.5f, 0.5f, 0.5f, 0.5f, 90, RiderDisciplineType::AllRounder},
        TypeCase{0.5f, 0.5f, 0.5f, 0.55f, 60, RiderDisciplineType::AllRounder},
        // A heavy pure sprinter.
        TypeCase{0.9f, 0.1f, 0.2f, 0.1f, 80, RiderDisciplineType::Sprinter},
        // The same abilities at 74 kg never score as a sprinter: the puncheur wins.
        TypeCase{0.9f, 0.1f, 0.2f, 0.1f, 74, RiderDisciplineType::Puncheur},
        TypeCase{0.1f, 0.9f, 0.2f, 0.1f, 60, RiderDisciplineType::Climber},
        // At 76 kg the climbing score is halved (0.45) and the puncheur's 0.51 wins.
        TypeCase{0.3f, 0.9f, 0.6f, 0.1f, 76, RiderDisciplineType::Puncheur},
        TypeCase{0.3f, 0.9f, 0.6f, 0.1f, 75, RiderDisciplineType::Climber},
        TypeCase{0.1f, 0.1f, 0.1f, 0.9f, 72, RiderDisciplineType::TimeTriallist},
        // Halved below 68 kg: 0.35 against the puncheur's 0.27; equal, the later type wins.
        TypeCase{0.2f, 0.1f, 0.1f, 0.7f, 67, RiderDisciplineType::TimeTriallist},
        // Climber 0.4 and time trial 0.4 tie: the later TimeTriallist wins.
        TypeCase{0.0f, 0.4f, 0.0f, 0.4f, 70, RiderDisciplineType::TimeTriallist},
        // A heavy rouler: (0.5 x 0.5 + 0.7 + 0.5 x 0.5) x 0.5 x 40 / 20 = 1.2.
        TypeCase{0.1f, 0.5f, 0.5f, 0.7f, 110, RiderDisciplineType::Rouler}));

TEST(RiderType, RoulerScoreIsNothingAtSeventyKilos) {
    // Every other score is lower than 0 only when abilities are 0; at 70 kg the Rouler's 0
    // ties with a 0 sprinter score and wins as the later type.
    EXPECT_EQ(MakeRider(0, 0, 0, 0.2f, 70).DisciplineType(), RiderDisciplineType::TimeTriallist);
    // With no ability at all there is no deviation between them, so this is the all-rounder case.
    EXPECT_EQ(MakeRider(0, 0, 0, 0, 70).DisciplineType(), RiderDisciplineType::AllRounder);
}

// The gender is that of the player's profile, not the rider's, and selects the value that counts
// as a full rating.
struct RatingCase {
    float ftp;
    float climb;
    Kelm::Gender profile;
    bool hasProfile;
    float expected;
};

class RiderRating : public CareerFixture, public ::testing::WithParamInterface<RatingCase> {};

// The rating divides the trade value by 280000 for a male profile or none and by 201600.02 for a
// female one, and stays between 0.2 and 1. An FTP of 3.4 is half of 6.8, so 125000 / 201600.02 is
// about 0.62, while 250000 would exceed 1 and is cut.
TEST_P(RiderRating, IsTheAbsoluteTradeValueShare) {
    const RatingCase& c = GetParam();
    if (c.hasProfile) {
        store.myPlayerData = std::make_shared<Kelm::PlayerData>();
        store.myPlayerData->gender = c.profile;
    }
    // A pure climber: the ability term is the FTP factor, valued at 250000 when absolute.
    Rider rider = MakeRider(0, c.climb, 0, 0, 60);
    rider.stats.ftp = c.ftp;
    rider.stats.fitness = 0;  // the rating values the rider at full fitness
    EXPECT_NEAR(rider.Rating(), c.expected, 1e-5f);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RiderRating,
    ::testing::Values(RatingCase{6.8f, 1, Kelm::Gender::Male, false, 250000.0f / 280000.0f},
                      RatingCase{6.8f, 1, Kelm::Gender::Male, true, 250000.0f / 280000.0f},
                      RatingCase{6.8f, 1, Kelm::Gender::Female, true, 1.0f},
                      RatingCase{3.4f, 1, Kelm::Gender::Female, true, 125000.0f / 201600.02f},
                      // 25000 is below the floor.
                      RatingCase{0.68f, 1, Kelm::Gender::Male, true, 0.2f},
                      RatingCase{0.0f, 1, Kelm::Gender::Neutral, true, 0.2f}));

TEST_F(CareerFixture, TradeValueOfATeamlessRiderIsReduced) {
    auto rider = AddRider("r1");
    rider->stats.climb = 1;
    rider->weight = 60;
    rider->stats.ftp = 6.8f;
    rider->stats.fitness = 0.5f;
    EXPECT_EQ(rider->TradeValue(), 37500);  // 250000 x 0.5 x 0.3
    // Joining a stored team removes the factor 0.3, leaving 250000 x 0.5 = 125000.
    AddTeam("t");
    rider->teamId = "t";
    EXPECT_EQ(rider->TradeValue(), 125000);
    // The salary is half the trade value, but a worthless rider still costs 12000.
    EXPECT_EQ(rider->SalaryValue(), 62500);
    rider->stats.ftp = 0;
    EXPECT_EQ(rider->SalaryValue(), 12000);
}

class RiderZones : public CareerFixture, public ::testing::WithParamInterface<float> {};

TEST_P(RiderZones, ConvertBothWays) {
    Rider rider = MakeRider(0.5f, 0.5f, 0.5f, 0.5f, 70);
    rider.stats.ftp = GetParam();
    rider.stats.fitness = 0.5f;
    const float ftp = rider.FTP();
    const float at = rider.AnaerobicThreshold();
    EXPECT_NEAR(rider.ZoneToWPKG(4), ftp, 1e-4f);
    EXPECT_NEAR(rider.ZoneToWPKG(7), at, 1e-4f);
    EXPECT_NEAR(rider.ZoneToWPKG(0), 0.0f, 1e-6f);
    EXPECT_NEAR(rider.ZoneToWPKG(2), 0.5f * ftp, 1e-4f);
    // The second argument replaces the rider's own threshold. The curve holds shares of the
    // threshold, so the result scales with it.
    EXPECT_NEAR(rider.ZoneToWPKG(6, 20.0f), 1.5f * ftp / at * 20.0f, 1e-3f);
    // The bisection stops once the curve value is within 0.001 of the target share or the
    // bracket is 0.001 wide: the zone found gives back the W/kg within that tolerance.
    auto backWithinTolerance = [&](float found, float zone, float wpkg) {
        // Either measure may match. Where the curve is flat, a tiny power error spans a wide
        // stretch of zones; where it is steep, a tiny zone error is a large step in power.
        return std::fabs(rider.ZoneToWPKG(found) - wpkg) <= 0.001f * at + 1e-4f ||
               std::fabs(found - zone) <= 7 * 0.001f;
    };
    // Steps of 0.25 are exact in binary, so the loop does reach 7.
    for (float zone = 0.0f; zone <= 7.0f; zone += 0.25f) {
        const float wpkg = rider.ZoneToWPKG(zone);
        EXPECT_TRUE(backWithinTolerance(rider.WPKGToZone(wpkg), zone, wpkg)) << "zone " << zone;
        // Watts for the rider's own weight; a total weight of 0 means his own weight.
        EXPECT_TRUE(backWithinTolerance(rider.WattsToZone(wpkg * 70.0f, 0.0f), zone, wpkg))
            << "zone " << zone;
        EXPECT_TRUE(backWithinTolerance(rider.WattsToZone(wpkg * 80.0f, 80.0f), zone, wpkg))
            << "zone " << zone;
        // The same zone from watts and from W/kg, up to the search's precision (7 millionths
        // of a zone; the two divisions round apart).
        EXPECT_NEAR(rider.WattsToZone(wpkg * 70.0f, 0.0f), rider.WPKGToZone(wpkg), 1e-5f);
        // The backward search needs a curve that rises throughout; a flat stretch would let
        // several zones fit the same power.
        if (zone > 0.0f) {
            EXPECT_GT(wpkg, rider.ZoneToWPKG(zone - 0.25f)) << "zones rise";
        }
    }
    // A strong rider's middle zones are found closely.
    if (GetParam() >= 4.0f) {
        // Weaker riders are left out because their zones are narrow in W/kg. With a stat of 1 the
        // FTP is 0.95, about 0.24 W/kg per zone up to zone 4, against 0.95 W/kg per zone for a
        // stat of 4.
        EXPECT_NEAR(rider.WPKGToZone(ftp), 4.0f, 0.05f);
    }
}

// From a weak rider (FTP far below the threshold) to the strongest.
INSTANTIATE_TEST_SUITE_P(Ftps, RiderZones, ::testing::Values(1.0f, 3.0f, 4.0f, 6.8f));

// Zone 4 is the rider's FTP by definition, for weak and strong riders, sprinters and
// climbers, light and heavy; and every zone's power reads back as that zone.
TEST_F(CareerFixture, ThresholdPowerIsZoneFourForATableOfRiders) {
    const float ftps[] = {1.5f, 2.5f, 3.5f, 4.5f, 5.5f, 6.8f};
    const float sprints[] = {0.0f, 0.2f, 0.4f, 0.6f, 0.8f, 1.0f};
    int checked = 0;
    for (const float ftpStat : ftps) {
        for (const float sprint : sprints) {
            // Sprint drives the other values: from 0 to 1 it takes the weight from 50 to 90 kg,
            // the climbing from 1 to 0 and the fitness from 0.25 to 0.75.
            const float weight = 50.0f + 40.0f * sprint;
            // The rider is new for the combination because the zone curve is kept after its first
            // use and would otherwise describe the previous stats.
            Rider rider = MakeRider(sprint, 1.0f - sprint, 0.5f, 0.3f, weight);
            rider.stats.ftp = ftpStat;
            rider.stats.fitness = 0.25f + 0.5f * sprint;
            const float ftp = rider.FTP();
            SCOPED_TRACE("FTP " + std::to_string(ftpStat) + " sprint " + std::to_string(sprint));
            EXPECT_NEAR(rider.WattsToZone(ftp * weight, weight), 4.0f, 1e-3f);
            // Adding 8 kg to both the watts and the total weight leaves W/kg unchanged, so the
            // zone must not move.
            EXPECT_NEAR(rider.WattsToZone(ftp * (weight + 8.0f), weight + 8.0f), 4.0f, 1e-3f)
                << "with the bike's weight";
            EXPECT_NEAR(rider.WPKGToZone(ftp), 4.0f, 1e-3f);
            for (float zone = 0.0f; zone <= 7.0f; zone += 0.25f) {
                EXPECT_NEAR(rider.WattsToZone(rider.ZoneToWPKG(zone) * weight, weight), zone,
                            1e-3f);
            }
            ++checked;
        }
    }
    // Six FTPs by six sprints; the count shows that neither loop ended early.
    EXPECT_EQ(checked, 36);
}

// Changing the stats does not refresh the zones. Code that edits FTP must call UpdateZoneCurve()
// before it reads zones again.
TEST_F(CareerFixture, ZoneCurveFollowsARebuild) {
    Rider rider = MakeRider(0.5f, 0.5f, 0.5f, 0.5f, 70);
    rider.stats.ftp = 4;
    const float before = rider.ZoneToWPKG(4);
    rider.stats.ftp = 5;
    EXPECT_EQ(rider.ZoneToWPKG(4), before);  // built once, kept until rebuilt
    rider.UpdateZoneCurve();
    EXPECT_NEAR(rider.ZoneToWPKG(4), rider.FTP(), 1e-4f);
    // The curve can be rebuilt from the stats, so it is not stored.
    EXPECT_FALSE(Engine::Json::ToJson(rider).contains("zoneCurve"));
}

// The added field is the expected return value, and after is the fatigue once the limit has been
// applied.
struct FatigueCase {
    float start;
    float wpkg;
    float seconds;
    float added;
    float after;
};

class RiderFatigue : public ::testing::TestWithParam<FatigueCase> {};

// The added fatigue is W/kg x seconds / 300000: 4 x 3600 = 14400 gives 0.048. Near the top the
// return value and FatigueDelta keep the full 0.048 although fatigue stops at 1, but a rider
// already at 1 gets 0. Negative work lowers fatigue.
TEST_P(RiderFatigue, AddsWorkDoneUpToOne) {
    const FatigueCase& c = GetParam();
    Rider rider;
    rider.stats.fatigue = c.start;
    EXPECT_NEAR(rider.ApplyFatigue(c.wpkg, c.seconds), c.added, 1e-6f);
    EXPECT_NEAR(rider.stats.fatigue, c.after, 1e-6f);
    EXPECT_NEAR(rider.FatigueDelta, c.added, 1e-6f);
}

INSTANTIATE_TEST_SUITE_P(Cases, RiderFatigue,
                         ::testing::Values(FatigueCase{0, 4, 3600, 0.048f, 0.048f},
                                           FatigueCase{0.99f, 4, 3600, 0.048f, 1.0f},
                                           FatigueCase{1, 4, 3600, 0, 1},
                                           FatigueCase{0.5f, -4, 3600, -0.048f, 0.452f}));

TEST_F(CareerFixture, FitnessGainWithAndWithoutTeam) {
    auto teamless = AddRider("free");
    EXPECT_NEAR(teamless->ApplyFitness(0.05f), 0.01f, 1e-6f);
    EXPECT_NEAR(teamless->stats.fitness, 0.01f, 1e-6f);

    AddTeam("t");
    auto member = AddRider("m", "t");
    // No staff: (0 + 0.2) x s.
    EXPECT_NEAR(member->ApplyFitness(0.05f), 0.01f, 1e-6f);
    AddStaff("n", "t", Kelm::StaffRole::Nutritionist, 3);  // 0.2 x 4 / 40 = 0.02, limit 1
    AddStaff("d", "t", Kelm::StaffRole::Doctor, 1);        // 0.5 x 2 / 40 = 0.025, limit 2
    // Clears the gain of the call before, so the staff case starts from zero.
    member->SetFitness(0);
    const float staffScore = member->team()->StaffScoreNormalized();
    // The staff bonus grows with the score and is halved here, because 0.05 is half of the 0.1
    // that earns it in full.
    const float k = 0.05f / 0.1f;
    const float expected = (staffScore + 0.2f) * 0.05f + k * (0.1f * 0.02f + 0.06f * 0.0125f);
    EXPECT_NEAR(member->ApplyFitness(0.05f), expected, 1e-6f);
    EXPECT_NEAR(member->FitnessDelta, expected, 1e-6f);

    member->SetFitness(1);
    // At full fitness the gain is reported as 0, not as the amount that would have been added.
    EXPECT_EQ(member->ApplyFitness(0.5f), 0.0f);
    member->SetFitness(0.95f);
    member->ApplyFitness(0.9f);
    EXPECT_EQ(member->stats.fitness, 1.0f);
}

TEST(Rider, SetFitnessAndFatigueClampAndRecordTheChange) {
    Rider rider;
    // The recorded change is the one that took effect after clamping: 1 and not 1.5.
    rider.SetFitness(1.5f);
    EXPECT_EQ(rider.stats.fitness, 1.0f);
    EXPECT_EQ(rider.FitnessDelta, 1.0f);
    rider.SetFatigue(0.257f);
    // 25.7 percent comes back as 25 and is not rounded up to 26.
    EXPECT_EQ(rider.GetFatiguePercentage(), 25.0f);
    rider.SetFatigue(-1);
    EXPECT_EQ(rider.stats.fatigue, 0.0f);
    EXPECT_NEAR(rider.FatigueDelta, -0.257f, 1e-6f);
}

TEST(Rider, CycleRoleWrapsBothWays) {
    Rider rider;
    rider.role = TeamRole::RoadCaptain;
    // Stepping back from the first role must reach the last one. A remainder in C++ keeps the sign
    // of its left side, so a negative result has to be brought back into range.
    rider.CycleRole(-1);
    EXPECT_EQ(rider.role, TeamRole::FreeRider);
    rider.CycleRole(1);
    EXPECT_EQ(rider.role, TeamRole::RoadCaptain);
    // From the first of three roles, four steps are one full round plus one.
    rider.CycleRole(4);
    EXPECT_EQ(rider.role, TeamRole::Domestique);
    rider.CycleRole(-2);  // (1 - 2) % 3 = -1: the last value
    EXPECT_EQ(rider.role, TeamRole::FreeRider);
}

TEST(Rider, NamesAndLooks) {
    Rider rider;
    rider.firstName = "élodie";
    rider.lastName = "Ménard";
    rider.id = "abcdef12";
    EXPECT_EQ(rider.FullName(), "MÉNARD élodie");
    // The initial is a whole character, not a byte: é takes two bytes in UTF-8 and is also turned
    // into its capital.
    EXPECT_EQ(rider.FullNameAbbreviated(), "É. MÉNARD");
    EXPECT_EQ(rider.FullNameNaturalCapped(), "élodie MÉNARD");
    // The name is followed by the last four characters of the id. An id as short as "x" cannot
    // supply them, so a fixed ending takes their place.
    EXPECT_EQ(rider.GOBID(), "élodieMénardef12");
    rider.id = "x";
    EXPECT_EQ(rider.GOBID(), "élodieMénardDemoRider");
    rider.firstName = "王伟";  // an initial of three bytes stays whole
    EXPECT_EQ(rider.FullNameAbbreviated(), "王. MÉNARD");
    rider.firstName = "";
    // An empty first name leaves the dot and the space standing.
    EXPECT_EQ(rider.FullNameAbbreviated(), ". MÉNARD");

    EXPECT_EQ(rider.Hair(), 0);
    rider.SetMorph("hair", 3.7f);
    // Morphs are stored as floats. Reading the hair index cuts off the fraction and turns a
    // negative value into 0.
    EXPECT_EQ(rider.Hair(), 3);
    rider.SetMorph("hair", -2);
    EXPECT_EQ(rider.Hair(), 0);
    rider.RemoveMorph("hair");
    EXPECT_EQ(rider.GetMorph("hair"), 0.0f);

    rider.SetSkinColor(Engine::Color(1, 0, 0.5f, 1));
    // Half of 255 is 127.5, which is written as 80 in hex, or 128.
    EXPECT_EQ(rider.skinColorHex, "FF0080");
    rider.skinColorHex = "nothex";
    const Engine::Color black = rider.SkinColor();
    // An unreadable colour gives transparent black instead of throwing.
    EXPECT_EQ(black.a, 0.0f);
    EXPECT_EQ(black.r, 0.0f);
}

TEST_F(CareerFixture, ContractAndTeamLookups) {
    auto rider = AddRider("r");
    // Contract length and age use years of 365.25 days. The checks allow a small tolerance because
    // the clock moves on between setting the date and reading it.
    rider->contractEnds = Engine::DateTime::UtcNow().AddDays(365.25 * 2);
    EXPECT_EQ(rider->ContractYearsLeft(), 0.0);  // no team
    EXPECT_EQ(rider->TeamName(), "");
    auto team = AddTeam("t");
    rider->SetTeam(*team);
    EXPECT_EQ(rider->team(), team);
    EXPECT_EQ(rider->TeamName(), "Team t");
    EXPECT_NEAR(rider->ContractYearsLeft(), 2.0, 1e-4);
    EXPECT_NEAR(rider->ContractMonthsLeft(), 24.0, 1e-3);
    rider->contractEnds = Engine::DateTime::UtcNow().AddDays(-1);
    // A contract that has run out has 0 years left, not a negative number.
    EXPECT_EQ(rider->ContractYearsLeft(), 0.0);
    rider->ResetTeam();
    EXPECT_EQ(rider->team(), nullptr);
    EXPECT_EQ(rider->country().name, "United Kingdom");
    rider->dateOfBirth = Engine::DateTime::UtcNow().AddDays(-365.25 * 30);
    EXPECT_NEAR(rider->Age(), 30.0, 1e-4);
    rider->salary = 12000;
    // The salary is a yearly sum: 12000 / 12 = 1000.
    EXPECT_EQ(rider->Salary1Month(), 1000.0f);
}

TEST_F(CareerFixture, RaceNumbersAndRaceLookups) {
    auto rider = AddRider("r");
    Kelm::Race stage;
    stage.id = "stage";
    stage.parentRaceId = "tour";
    // A race without a number gives 0, so 0 cannot be told apart from a number that was set to 0.
    EXPECT_EQ(rider->GetRaceNumberForRace(stage, 2), 0);
    rider->SetRaceNumberForRace(stage, 2, 11);
    rider->SetRaceNumberForRace(stage, 2, 12);
    // The key joins the parent race's id with the stage number, and setting it again overwrites
    // the old number.
    EXPECT_EQ(rider->raceNumbers.at("tour#S2"), 12);
    EXPECT_EQ(rider->GetRaceNumberForRace(stage, 3), 0);

    const Engine::DateTime when(2025, 6, 1, 12, 0, 0);
    // Stores a race at the given time; when entered is set, the rider is second in the list, so
    // the lookup has to search beyond the first entry.
    auto addRace = [&](const std::string& id, Engine::DateTime date, bool entered) {
        auto race = std::make_shared<Kelm::Race>();
        race->id = id;
        race->date = date;
        if (entered) {
            race->entrants = {"x", "r"};
        }
        store.races.Set(id, race);
        return race;
    };
    // The limit lies between four and six hours back: a race from 4 hours ago still counts as
    // held, one from 6 hours ago does not, and one that starts in an hour does not yet.
    addRace("ended6h", when.AddHours(-6), true);
    addRace("ended4h", when.AddHours(-4), true);
    addRace("later", when.AddHours(1), true);
    addRace("other", when.AddHours(-1), false);
    auto done = addRace("done", when.AddHours(-1), true);
    // Once its result is stored, a race no longer occupies the rider, even within the time window.
    done->resultsId = "res";
    store.raceResults.Set("res", std::make_shared<Kelm::RaceResult>());
    auto ignored = addRace("ignored", when.AddHours(-1), true);

    auto held = rider->GetRacesAt(when, ignored.get());
    ASSERT_EQ(held.size(), 1u);
    EXPECT_EQ(held[0]->id, "ended4h");
    // With no race to ignore, "ignored" joins "ended4h" and the count becomes 2.
    EXPECT_EQ(rider->GetRacesAt(when, nullptr).size(), 2u);
}

TEST_F(CareerFixture, FutureRacesStartNowOrLater) {
    auto rider = AddRider("r");
    auto future = std::make_shared<Kelm::Race>();
    future->id = "f";
    future->date = Engine::DateTime::Now().AddDays(3);
    future->entrants = {"r"};
    store.races.Set("f", future);
    // A copy keeps the entrants, so the id and date are the differences between the two races.
    auto past = std::make_shared<Kelm::Race>(*future);
    past->id = "p";
    past->date = Engine::DateTime::Now().AddDays(-3);
    store.races.Set("p", past);
    const auto found = rider->GetRacesAtFuture();
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0]->id, "f");
    EXPECT_TRUE(rider->GetRacesAtCurrently().empty());
}

TEST(Rider, StoresItsFieldsAndLeavesRunTimeStateOut) {
    Rider rider;
    rider.id = "r-9";
    rider.stats.ftp = 5.5f;
    rider.morphs["hair"] = 2;
    rider.results = {"a", "b"};
    rider.raceNumbers["x#S1"] = 7;
    rider.FitnessDelta = 0.3f;
    rider.maxFTPTest = 3;
    const Engine::JsonNode node = Engine::Json::ToJson(rider);
    // Deltas, the session cap and the zone curve are run-time state, and the id is not written
    // among the rider's own fields either.
    for (const char* key : {"id", "maxFTPTest", "zoneCurve", "FitnessDelta", "FatigueDelta"}) {
        EXPECT_FALSE(node.contains(key)) << key;
    }
    EXPECT_EQ(node.at("skinColorHex"), "e0ac69");
    EXPECT_EQ(node.at("role"), 1);
    const Rider copy = rider.Clone();
    // The id is missing from the JSON but a clone still has it, whereas the fitness change starts
    // again at 0.
    EXPECT_EQ(copy.id, "r-9");
    EXPECT_EQ(copy.stats.ftp, 5.5f);
    EXPECT_EQ(copy.results, rider.results);
    EXPECT_EQ(copy.raceNumbers, rider.raceNumbers);
    EXPECT_EQ(copy.FitnessDelta, 0.0f);
}

TEST(RiderContract, UpfrontTotalPaysOneMonthOfSalary) {
    Kelm::RiderContract contract(nullptr, nullptr, 2, 50005, 1000, 300);
    // One month of 50005 is 4167.08, which becomes 4167; with 1000 and 300 the total is 5467.
    EXPECT_EQ(contract.UpfrontTotal(), 1000 + 300 + 4167);
}

TEST_F(CareerFixture, TradeValueAddsTheSeasonScoreOfEachStoredResult) {
    AddTeam("t");
    auto rider = AddRider("r", "t");
    rider->stats.climb = 1;
    rider->weight = 60;
    rider->stats.ftp = 6.8f;
    rider->stats.fitness = 0.5f;
    // A World Tour race on a 45 km route: profile score 90; 50 finishers count it once.
    auto map = std::make_shared<Kelm::Map>();
    // The race finds its route through the map id and then the route id, so the map has to be
    // stored under the same id the race names.
    map->id = map->sceneId = "m";
    auto route = std::make_shared<Kelm::Route>();
    route->id = "flat";
    route->length = 30000;
    map->routes.Set("flat", route);
    store.maps.Set("m", map);
    auto result = std::make_shared<Kelm::RaceResult>();
    result->race.mapId = "m";
    result->race.routeId = "flat";
    result->race.ranking = Kelm::TeamRanking::WorldTour;
    result->results.resize(50);
    store.raceResults.Set("res", result);
    auto unscored = std::make_shared<Kelm::RaceResult>();  // its race has no route: 0
    store.raceResults.Set("none", unscored);
    // A result whose race has no route adds 0, and an id with no stored result is skipped without
    // an error.
    rider->results = {"res", "none", "missing"};

    EXPECT_EQ(result->SeasonScore(), 90);
    // A point of season score is worth 8, so 90 adds 720 to the 125000 that fitness 0.5 gives.
    EXPECT_EQ(rider->TradeValue(), 125000 + 90 * 8);
    EXPECT_EQ(rider->SalaryValue(), (125000 + 720) / 2);
}

struct FitnessCase {
    const char* label;
    float start;
    float score;
    bool inTeam;
    bool withStaff;  // a nutritionist of 3 years and a doctor of 1 year
    float gain;
    float after;
};

class RiderFitness : public CareerFixture, public ::testing::WithParamInterface<FitnessCase> {};

// A teamless rider gains 0.2 x score. With staff and a score of 0.05 the sum is (0.0010465 + 0.2)
// x 0.05 + 0.5 x (0.1 x 0.02 + 0.06 x 0.0125) = 0.0114273. At 0.2 the bonus factor is held at 1,
// giving 0.0429593.
TEST_P(RiderFitness, GainsFromTheScoreAndTheTeamsStaff) {
    const FitnessCase& c = GetParam();
    AddTeam("t");
    if (c.withStaff) {
        AddStaff("n", "t", Kelm::StaffRole::Nutritionist, 3);
        AddStaff("d", "t", Kelm::StaffRole::Doctor, 1);
    }
    auto rider = AddRider("r", c.inTeam ? "t" : "");
    rider->stats.fitness = c.start;
    const float gain = rider->ApplyFitness(c.score);
    EXPECT_NEAR(gain, c.gain, 1e-6f);
    // The change is recorded before the limit applies: from 0.95 a gain of 0.1 is reported
    // although fitness rises by just 0.05.
    EXPECT_NEAR(rider->FitnessDelta, c.gain, 1e-6f);
    EXPECT_NEAR(rider->stats.fitness, c.after, 1e-6f);
}

// With the staff: StaffScoreNormalized = (0.02 + 0.025) / 43, N = 0.02, D = 0.025 x 1 / 2.
INSTANTIATE_TEST_SUITE_P(
    Cases, RiderFitness,
    ::testing::Values(FitnessCase{"Teamless", 0, 0.05f, false, false, 0.01f, 0.01f},
                      FitnessCase{"TeamlessClampedAtOne", 0.95f, 0.5f, false, false, 0.1f, 1},
                      FitnessCase{"AtOneNothingChanges", 1, 0.5f, true, true, 0, 1},
                      FitnessCase{"TeamWithoutStaff", 0.2f, 0.05f, true, false, 0.01f, 0.21f},
                      FitnessCase{"StaffHalfBonus", 0, 0.05f, true, true, 0.0114273f, 0.0114273f},
                      FitnessCase{"StaffFullBonus", 0, 0.2f, true, true, 0.0429593f, 0.0429593f},
                      FitnessCase{"NotANumberKeepsTheFitness", 0.4f, NAN, false, false, 0, 0.4f},
                      FitnessCase{"NotANumberInATeam", 0.4f, NAN, true, true, 0, 0.4f},
                      FitnessCase{"InfinityKeepsTheFitness", 0.4f, INFINITY, true, false, 0, 0.4f}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(Rider, NotANumberNeverReachesFitnessOrFatigue) {
    Rider rider;
    rider.stats.fatigue = 0.3f;
    rider.ApplyFatigue(NAN, 3600);
    EXPECT_EQ(rider.stats.fatigue, 0.3f);
    rider.SetFatigue(NAN);
    EXPECT_EQ(rider.stats.fatigue, 0.3f);
    EXPECT_EQ(rider.FatigueDelta, 0.0f);
    rider.SetFitness(0.6f);
    // The rejected value also resets FitnessDelta, which held 0.6 from the call before, so no old
    // change is reported again.
    rider.SetFitness(NAN);
    EXPECT_EQ(rider.stats.fitness, 0.6f);
    EXPECT_EQ(rider.FitnessDelta, 0.0f);
}

TEST(Rider, NumbersFromAFileAreBroughtIntoTheRangesTheGameUses) {
    Engine::LogCapture log;
    Rider rider;
    // Finite values outside a range move to the nearest bound, as 50 does to 10 for FTP, while
    // values that are not finite keep the field's default. The read succeeds in both cases.
    ASSERT_TRUE(Engine::Json::FromText(
        R"({"stats":{"ftp":50,"fitness":"NaN","fatigue":1.4,"sprint":-2,"climb":"Infinity",
            "punchy":0.5},"weight":0,"height":"-Infinity","cadence":500,"pex":99,
            "lastSession":"NaN","cron_lastFfUpdate":-5})",
        rider, "rider"));
    EXPECT_EQ(rider.stats.ftp, Kelm::RiderStats::MaxUsableFTP);
    EXPECT_EQ(rider.stats.fitness, 0.0f);
    EXPECT_EQ(rider.stats.fatigue, 1.0f);
    EXPECT_EQ(rider.stats.sprint, 0.0f);
    EXPECT_EQ(rider.stats.climb, 0.0f) << "not finite: the default stays";
    EXPECT_EQ(rider.stats.punchy, 0.5f);
    EXPECT_EQ(rider.weight, Rider::MinWeight);
    EXPECT_EQ(rider.height, Rider{}.height);
    EXPECT_EQ(rider.cadence, Rider::MaxCadence);
    EXPECT_EQ(rider.pex, 7);
    EXPECT_EQ(rider.lastSession, 0.0);
    EXPECT_EQ(rider.cron_lastFfUpdate, 0.0);
    // Eleven fields are out of range or not finite; punchy at 0.5 is the valid one and stays
    // silent.
    EXPECT_EQ(log.Count(Engine::LogLevel::Warning, "is outside"), 11);
    EXPECT_EQ(log.Count(Engine::LogLevel::Warning, "JSON rider.stats.ftp: 50 is outside 0..10"), 1);

    // The strongest FTP a file can give still makes zones that rise to the threshold.
    rider.stats.sprint = rider.stats.climb = rider.stats.timeTrial = 0.0f;
    // Starting below zero lets zone 0, which is no power, pass the first comparison.
    float previous = -1.0f;
    for (float zone = 0.0f; zone <= 7.0f; zone += 0.125f) {
        const float wpkg = rider.ZoneToWPKG(zone);
        EXPECT_GT(wpkg, previous) << "zone " << zone;
        previous = wpkg;
    }
}

TEST_F(CareerFixture, TradeValueStopsAtTheTopOfTheIntRange) {
    store.myTuner = std::make_shared<Kelm::Tuner>();
    // The product is far beyond the int range, where converting a float to int is undefined, so
    // the value must be limited before the conversion.
    store.myTuner->tradeValueWeight = 3e38f;  // a usable but absurd delivered multiplier
    AddTeam("t");
    auto rider = AddRider("r", "t");
    rider->stats.climb = 1;
    rider->weight = 60;
    rider->stats.ftp = 6.8f;
    rider->stats.fitness = 1;
    // This is the largest multiple of ten that fits an int.
    EXPECT_EQ(rider->TradeValue(), 2147483640);
    // The salary has a limit of its own, below half of the capped trade value, which would be
    // 1073741820.
    EXPECT_EQ(rider->SalaryValue(), 999999999);
    EXPECT_EQ(rider->Rating(), 1.0f);
}
