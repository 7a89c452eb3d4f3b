/*
 * Checks the random maker of riders and staff against the ranges, tables and name lists it draws
 * from. Tests that need repeatable draws seed the runtime's random source first, then read both
 * the returned person and the store, where new riders and staff land at once. That store is shared
 * state: names already carried by its riders change later draws, so tests that compare draws
 * control its contents. Range tests use the loaded lists, while name tests write tiny lists by
 * hand so that the expected names are known.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "CareerFixture.h"
#include "Scripts/Content/ContentCreatorUtility.h"
#include "engine/Core/Log.h"

using Kelm::ContentCreatorUtility;
using Kelm::Gender;
using Kelm::TeamRanking;

namespace {

// The store with the repository's country and name lists, and an FTP curve from 0.8 to 1.
struct RandomContentFixture : CareerFixture {
    void SetUp() override {
        // The base SetUp comes first because it creates the curves object written to below.
        CareerFixture::SetUp();
        store.LoadCountries();
        store.LoadNames();
        curves->newRiderFTPCurve = Engine::AnimationCurve::Linear(0, 0.8f, 1, 1);
    }
};

template <typename T>
bool In(const std::vector<T>& table, const T& value) {
    return std::find(table.begin(), table.end(), value) != table.end();
}

struct RangeCase {
    TeamRanking ranking;
    Gender gender;
    // Also selects the upper bound in the test: below 0.5 the limit is 0.5, otherwise 1.
    float fitnessMin;
    float ftpBase;  // before the rider type's factor
    float weightMin;
    float weightMax;
};

class RandomRiders : public RandomContentFixture,
                     public ::testing::WithParamInterface<RangeCase> {};

TEST_P(RandomRiders, StayInsideTheirRangesOverManySeeds) {
    const RangeCase& c = GetParam();
    const auto& hair = c.gender == Gender::Female ? ContentCreatorUtility::FemaleHairAll()
                                                  : ContentCreatorUtility::MaleHairPick();
    // The store is not cleared between seeds, so up to 150 riders pile up and late ones have to
    // find names around the early ones.
    for (std::uint64_t seed = 1; seed <= 150; ++seed) {
        runtime.Random().Seed(seed);
        auto r = ContentCreatorUtility::NewRiderRandom(c.ranking, c.gender);
        ASSERT_NE(r, nullptr);
        SCOPED_TRACE(seed);
        EXPECT_FALSE(r->created);
        EXPECT_TRUE(store.riders.Contains(r->id));
        EXPECT_TRUE(r->teamId.empty());
        EXPECT_FALSE(r->firstName.empty());
        EXPECT_FALSE(r->lastName.empty());
        EXPECT_TRUE(In(Vendor::CountriesCommon(), r->countryCode));
        EXPECT_GE(r->stats.fitness, c.fitnessMin);
        EXPECT_LE(r->stats.fitness, c.fitnessMin < 0.5f ? 0.5f : 1.0f);
        EXPECT_GE(r->weight, c.weightMin);
        EXPECT_LE(r->weight, c.weightMax);
        EXPECT_GE(r->height, 1.67f);
        EXPECT_LE(r->height, 1.9f);
        EXPECT_GE(r->cadence, 85.0f);
        EXPECT_LE(r->cadence, 100.0f);
        EXPECT_EQ(r->cadence, std::floor(r->cadence));
        EXPECT_GE(r->pex, 1);
        EXPECT_LT(r->pex, Vendor::PedallingStyles);
        // Age is counted in years of 365 days. The slack of 0.001 year, about 8.8 hours, covers
        // the clock moving on between the draw and this check.
        const double years = (Engine::DateTime::Now() - r->dateOfBirth).TotalDays() / 365.0;
        EXPECT_GE(years, 16.0 - 1e-3);
        EXPECT_LE(years, 36.0 + 1e-3);
        for (float ability :
             {r->stats.climb, r->stats.punchy, r->stats.timeTrial, r->stats.sprint}) {
            EXPECT_GE(ability, 0.0f);
            EXPECT_LE(ability, 1.0f);
        }
        EXPECT_TRUE(In(hair, static_cast<int>(r->GetMorph("hair"))));
        EXPECT_TRUE(In(ContentCreatorUtility::SkinToneHexCodes(), r->skinColorHex));
        EXPECT_GE(r->GetMorph("hips"), 0.0f);
        EXPECT_LE(r->GetMorph("hips"), 1.0f);
        // The body shape follows the body mass index.
        const float b = (r->weight / (r->height * r->height) - 20.0f) / 15.0f;
        // At 75 kg and 1.8 m the index is 23.15 and b is 0.21: a man gets muscular 0.21 and skinny
        // 0.79, a woman 0.157 and 0.988. Her skinny value reaches its cap of 1 once b is 0.2 or
        // lower, an index of 23 or less.
        if (c.gender == Gender::Female) {
            EXPECT_FLOAT_EQ(r->GetMorph("muscular"), b * 0.75f);
            EXPECT_FLOAT_EQ(r->GetMorph("skinny"), std::min((1.0f - b) * 1.25f, 1.0f));
        } else {
            EXPECT_FLOAT_EQ(r->GetMorph("muscular"), b);
            EXPECT_FLOAT_EQ(r->GetMorph("skinny"), 1.0f - b);
        }
        // Puncheurs get 0.9 and sprinters 0.75 of the base; the curve gives 0.8 to 1 of it.
        float factor = 1.0f;
        // A WorldTour man's base of 6.0 becomes 4.5 for a sprinter, so his FTP has to lie between
        // 3.6 and 4.5.
        if (r->DisciplineType() == Kelm::RiderDisciplineType::Puncheur) {
            factor = 0.9f;
        } else if (r->DisciplineType() == Kelm::RiderDisciplineType::Sprinter) {
            factor = 0.75f;
        }
        EXPECT_GE(r->stats.ftp, c.ftpBase * factor * 0.8f - 1e-4f);
        EXPECT_LE(r->stats.ftp, c.ftpBase * factor + 1e-4f);
    }
}

// The women's bases are 0.9 of the men's: 5.04 from 5.6 and 5.4 from 6.0.
INSTANTIATE_TEST_SUITE_P(
    Table, RandomRiders,
    ::testing::Values(RangeCase{TeamRanking::WorldTour, Gender::Male, 0.7f, 6.0f, 55, 85},
                      RangeCase{TeamRanking::ProTeam, Gender::Male, 0.6f, 5.9f, 55, 85},
                      RangeCase{TeamRanking::Unranked, Gender::Male, 0.05f, 5.6f, 55, 85},
                      RangeCase{TeamRanking::Unranked, Gender::Female, 0.05f, 5.04f, 45, 80},
                      RangeCase{TeamRanking::WorldTour, Gender::Female, 0.7f, 5.4f, 45, 80}));

TEST_F(RandomContentFixture, OneSeedMakesTheSamePeopleEveryTime) {
    // From the same store: the people made before would take their own names.
    auto make = [&] {
        store.riders.Clear();
        store.staffs.Clear();
        runtime.Random().Seed(99);
        auto rider = ContentCreatorUtility::NewRiderRandom(TeamRanking::ProTeam, Gender::Male);
        auto staff = ContentCreatorUtility::NewStaffRandom(Gender::Neutral);
        rider->dateOfBirth = {};  // counted back from the clock
        return Engine::Json::ToText(*rider) + staff->FullName() + staff->countryCode;
    };
    const std::string first = make();
    EXPECT_EQ(make(), first);
    runtime.Random().Seed(100);
    auto other = ContentCreatorUtility::NewRiderRandom(TeamRanking::ProTeam, Gender::Male);
    other->dateOfBirth = {};
    // The first text begins with the rider and goes on with the staff member, so a match at
    // position 0 would mean that seed 100 made the same rider.
    EXPECT_NE(first.find(Engine::Json::ToText(*other)), 0u);
}

TEST_F(CareerFixture, NamesComeFromTheCountryElseFromOneGenericList) {
    store.massFirstNames = {{"BE", "Wout", "M"}, {"BE", "Lotte", "F"}, {"NL", "Daan", "M"}};
    store.massLastNames = {{"BE", "Peeters", "N"}};
    store.namesM = {{"Adam"}, {"Smith"}};
    store.namesF = {{"Eva"}, {"Jones"}};
    const Kelm::Country belgium{"Belgium", "BE"};
    const Kelm::Country dutch{"Netherlands", "NL"};
    EXPECT_EQ(ContentCreatorUtility::GetRandomFullName(belgium, Gender::Male).firstName, "Wout");
    EXPECT_EQ(ContentCreatorUtility::GetRandomFullName(belgium, Gender::Female).firstName, "Lotte");
    // Neutral draws from both genders; over 40 seeds each of the two first names has to turn up at
    // least once.
    bool sawWout = false;
    bool sawLotte = false;
    for (std::uint64_t seed = 1; seed <= 40; ++seed) {
        runtime.Random().Seed(seed);
        const auto name = ContentCreatorUtility::GetRandomFullName(belgium, Gender::Neutral);
        sawWout = sawWout || name.firstName == "Wout";
        sawLotte = sawLotte || name.firstName == "Lotte";
        EXPECT_EQ(name.lastName, "Peeters");
        // No Dutch last names: both names from one generic list.
        const auto fallback = ContentCreatorUtility::GetRandomFullName(dutch, Gender::Neutral);
        // Adam Jones or Daan Smith would fail here: the two names have to come from one list, and
        // the lone Dutch first name is not mixed in.
        EXPECT_TRUE((fallback.firstName == "Adam" && fallback.lastName == "Smith") ||
                    (fallback.firstName == "Eva" && fallback.lastName == "Jones"));
    }
    EXPECT_TRUE(sawWout);
    EXPECT_TRUE(sawLotte);
    const auto female = ContentCreatorUtility::GetRandomFullName(dutch, Gender::Female);
    EXPECT_EQ(female.firstName + " " + female.lastName, "Eva Jones");
}

// Two riders of one name read as one rider in a start list: a drawn name somebody carries
// already gives way to the next free pair, and the step draws nothing more (what is drawn
// after the name is the same as without it).
TEST_F(CareerFixture, NamesInUseGiveWayToTheNextFreePairAndDrawNothingMore) {
    store.massFirstNames = {{"BE", "Wout", "M"}, {"BE", "Jasper", "M"}};
    store.massLastNames = {{"BE", "Peeters", "N"}, {"BE", "Maes", "N"}};
    const Kelm::Country belgium{"Belgium", "BE"};
    // The value drawn right after the name shows how far the random stream has moved, so an
    // additional draw inside the name step would change it.
    const auto drawAndNext = [&](std::uint64_t seed) {
        runtime.Random().Seed(seed);
        const Kelm::FullName name = ContentCreatorUtility::GetRandomFullName(belgium, Gender::Male);
        return std::make_pair(name.firstName + " " + name.lastName, runtime.Random().Value());
    };
    // Taken while no rider is stored, so no name has to give way.
    const float nextAlone = drawAndNext(7).second;
    std::set<std::string> seen;
    // Two first and two last names make four pairs. The same seed starts from the same pair each
    // time, so each stored rider forces a step to a pair not seen before.
    for (int n = 0; n < 4; ++n) {
        const auto [name, next] = drawAndNext(7);
        EXPECT_TRUE(seen.insert(name).second) << name << " twice";
        EXPECT_EQ(next, nextAlone);
        auto rider = std::make_shared<Kelm::Rider>();
        rider->id = "rider-" + std::to_string(n);
        const std::size_t space = name.find(' ');
        rider->firstName = name.substr(0, space);
        rider->lastName = name.substr(space + 1);
        store.riders.Set(rider->id, rider);
    }
    // Every pair taken: the drawn one stands.
    EXPECT_TRUE(seen.contains(drawAndNext(7).first));
}

TEST_F(CareerFixture, EmptyNameListsGiveEmptyNamesAndAnError) {
    Engine::LogCapture log;
    const auto name = ContentCreatorUtility::GetRandomFullName({"X", "XX"}, Gender::Male);
    EXPECT_TRUE(name.firstName.empty());
    EXPECT_TRUE(name.lastName.empty());
    EXPECT_EQ(log.Count(Engine::LogLevel::Error, "No male names"), 1);
    // A first name alone is not used: the list has to supply both parts, so Eva is not returned.
    store.namesF.firstNames = {"Eva"};  // one list without last names
    EXPECT_TRUE(
        ContentCreatorUtility::GetRandomFullName({"X", "XX"}, Gender::Female).firstName.empty());
}

TEST_F(RandomContentFixture, StaffAreTeamlessDraftsOfCommonNations) {
    store.myPlayerData = std::make_shared<Kelm::PlayerData>();
    store.myPlayerData->countryCode = "BE";
    auto staff = ContentCreatorUtility::NewStaffRandom(Gender::Male);
    ASSERT_NE(staff, nullptr);
    // A draft is already in the store under its id while created is still false.
    EXPECT_FALSE(staff->created);
    EXPECT_TRUE(staff->teamId.empty());
    EXPECT_TRUE(In(Vendor::CountriesCommon(), staff->countryCode));
    EXPECT_FALSE(staff->firstName.empty());
    EXPECT_TRUE(store.staffs.Contains(staff->id));
}

TEST(ContentCreatorTables, SizesAndWeights) {
    EXPECT_EQ(ContentCreatorUtility::MaleHairAll().size(), 39u);
    EXPECT_EQ(ContentCreatorUtility::FemaleHairAll().size(), 20u);
    EXPECT_EQ(ContentCreatorUtility::MaleHairPick().size(), 49u);
    const auto& skins = ContentCreatorUtility::SkinToneHexCodes();
    ASSERT_EQ(skins.size(), 30u);
    // Repeated codes act as weights: a uniform pick gives this tone in 3 of 30 cases, the next in
    // 1 of 30.
    EXPECT_EQ(std::count(skins.begin(), skins.end(), "EDB687"), 3);
    EXPECT_EQ(std::count(skins.begin(), skins.end(), "8D5524"), 1);
}

TEST(ContentCreatorFitness, FollowsTheRanking) {
    // No store or curves are set up: a live runtime with a seeded random source is enough here.
    Engine::Runtime runtime;
    for (std::uint64_t seed = 1; seed <= 100; ++seed) {
        runtime.Random().Seed(seed);
        const float top = ContentCreatorUtility::GetFitnessFor(TeamRanking::WorldTour);
        const float pro = ContentCreatorUtility::GetFitnessFor(TeamRanking::ProTeam);
        const float low = ContentCreatorUtility::GetFitnessFor(TeamRanking::Unranked);
        // The top two ranges overlap, so one seed may well give the ProTeam draw the higher
        // fitness; just the bounds are checked.
        EXPECT_TRUE(top >= 0.7f && top <= 1.0f);
        EXPECT_TRUE(pro >= 0.6f && pro <= 1.0f);
        EXPECT_TRUE(low >= 0.05f && low <= 0.5f);
    }
}

}  // namespace
