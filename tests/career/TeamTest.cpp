/*
 * Checks how a team keeps its books, ranks itself, assigns captains, scores its staff and handles
 * sponsors. Tests of a team's own balance, points and lists use a bare Team, while riders, staff,
 * rankings and wins are looked up in the store, so those tests fill it through CareerFixture
 * before asking the team. Several results depend on store state beyond the teams, such as the
 * player profile, the seasons and the race results. Saving runs in the background, so the captain
 * test flushes the store before it looks at files.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <limits>
#include <stdexcept>

#include "CareerFixture.h"
#include "Scripts/Content/PlayerData.h"
#include "Scripts/Content/RaceResult.h"
#include "Scripts/Content/Sponsor.h"
#include "Scripts/Content/Team.h"
#include "Scripts/Core/DataManagement.h"
#include "engine/Services/Json.h"

using Kelm::KredoTransactionReference;
using Kelm::StaffRole;
using Kelm::Team;
using Kelm::TeamRanking;
using Kelm::TeamRole;

// A lastSeason of -1 is what a team holds until a value is set. An empty override leaves the
// ranking to the points.
struct RankingCase {
    int lastSeason;
    int season;
    const char* override;
    TeamRanking expected;
};

class TeamRankingByPoints : public ::testing::TestWithParam<RankingCase> {};

// The higher of the two seasons counts, and both limits are exclusive: 2001 points make a ProTeam
// and 6001 a WorldTour team, while exactly 2000 or 6000 stay one level below. A non-empty override
// wins over the points, even downwards: "Amateur" with 9000 points gives Unranked.
TEST_P(TeamRankingByPoints, UsesTheBetterSeasonAboveTheThresholds) {
    Team team;
    team.lastSeasonPoints = GetParam().lastSeason;
    team.seasonPoints = GetParam().season;
    team.rankingOverride = GetParam().override;
    EXPECT_EQ(team.Ranking(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, TeamRankingByPoints,
                         ::testing::Values(RankingCase{-1, 2500, "", TeamRanking::ProTeam},
                                           RankingCase{7000, 100, "", TeamRanking::WorldTour},
                                           RankingCase{-1, 6000, "", TeamRanking::ProTeam},
                                           RankingCase{-1, 6001, "", TeamRanking::WorldTour},
                                           RankingCase{2000, 0, "", TeamRanking::Unranked},
                                           RankingCase{2001, 0, "", TeamRanking::ProTeam},
                                           RankingCase{100, 3000, "", TeamRanking::ProTeam},
                                           RankingCase{-1, -50, "", TeamRanking::Unranked},
                                           RankingCase{9000, 9000, "Amateur",
                                                       TeamRanking::Unranked},
                                           RankingCase{0, 0, "WorldTour", TeamRanking::WorldTour},
                                           RankingCase{9000, 0, "ProTeam", TeamRanking::ProTeam}));

TEST(Team, MinSigningFtpByRanking) {
    Team team;
    // The override sets the ranking without any points. Once it is cleared below, the team has no
    // points to rank on, falls to Unranked and has no minimum.
    team.rankingOverride = "WorldTour";
    EXPECT_NEAR(team.MinSigningFTP(), 5.44f, 1e-5f);
    team.rankingOverride = "ProTeam";
    EXPECT_NEAR(team.MinSigningFTP(), 4.08f, 1e-5f);
    team.rankingOverride = "";
    EXPECT_EQ(team.MinSigningFTP(), 0.0f);
}

// A zero amount returns no transaction. With 51 bookings the oldest one, amount 1, drops off the
// statement, so it runs from 2 to 51.
TEST(Team, StatementKeepsTheLastFiftyAndZeroBooksNothing) {
    Team team;
    EXPECT_FALSE(team.TransactKredos(0, KredoTransactionReference::Other).has_value());
    EXPECT_TRUE(team.transactions.empty());
    for (int i = 1; i <= 51; ++i) {
        team.TransactKredos(i, KredoTransactionReference::PrizeMoney);
    }
    ASSERT_EQ(team.transactions.size(), 50u);
    EXPECT_EQ(team.transactions.front().amount, 2);
    EXPECT_EQ(team.transactions.back().amount, 51);
    // The balance still includes the dropped booking, 1326 in total, so it can't be recomputed
    // from the statement.
    EXPECT_EQ(team.kredos, 51 * 52 / 2);
}

// The caller still gets the transaction back and the balance still moves; only the statement entry
// is left out.
TEST(Team, ReadOnlyTeamChangesBalanceWithoutStatement) {
    Team team;
    team.readOnly = true;
    const auto booked = team.TransactKredos(-300, KredoTransactionReference::StaffSalary);
    ASSERT_TRUE(booked.has_value());
    EXPECT_EQ(booked->amount, -300);
    EXPECT_EQ(team.kredos, -300);
    EXPECT_TRUE(team.transactions.empty());
}

// 2147483000 + 1000 passes the int maximum of 2147483647, so the balance is held there. Plain int
// addition would be undefined behaviour.
TEST(Team, BalanceStopsAtTheIntRange) {
    Team team;
    team.kredos = 2147483000;
    team.TransactKredos(1000, KredoTransactionReference::PrizeMoney);
    EXPECT_EQ(team.kredos, 2147483647);
}

// The total and the log follow different rules: a deduction changes the total but adds no log
// entry, and so does an award to a read-only team.
TEST(Team, SeasonPointsLogOnlyPositiveAwardsOfWritableTeams) {
    Team team;
    team.AddSeasonPoints(-30);
    EXPECT_EQ(team.seasonPoints, -30);
    EXPECT_TRUE(team.spRecord.empty());
    const double before = Engine::DateTime::UtcNow().ToUnixSeconds();
    team.AddSeasonPoints(50);
    ASSERT_EQ(team.spRecord.size(), 1u);
    EXPECT_EQ(team.spRecord[0].points, 50);
    EXPECT_NEAR(team.spRecord[0].time, before, 5.0);
    team.readOnly = true;
    team.AddSeasonPoints(30);
    // -30 + 50 + 30 = 50: the read-only award counts in the total, while the log keeps its single
    // entry.
    EXPECT_EQ(team.seasonPoints, 50);
    EXPECT_EQ(team.spRecord.size(), 1u);
}

class TeamCaptains : public CareerFixture,
                     public ::testing::WithParamInterface<std::pair<int, int>> {};

// The number of captains is riders / 5 in whole numbers, kept between 1 and 3: 4 riders give 0,
// raised to 1; 14 give 2; 20 give 4, cut to 3. A team without riders names none.
TEST_P(TeamCaptains, OnePerFiveRidersBetweenOneAndThree) {
    const auto [riders, captains] = GetParam();
    store.myPlayerData = std::make_shared<Kelm::PlayerData>();
    // The file checks below rely on this: a rider file left by another case would look like a
    // captain saved in this one.
    store.myPlayerData->id = 100 + riders;  // an account folder of its own per case
    AddTeam("t");
    // This rider belongs to no team, so he must come through the assignment with his role
    // unchanged.
    AddRider("outsider")->role = TeamRole::RoadCaptain;
    for (int i = 0; i < riders; ++i) {
        auto rider = AddRider("r" + std::to_string(i), "t");
        // Starting everyone as captain means the riders who are not chosen must be actively
        // demoted.
        rider->role = TeamRole::RoadCaptain;
        rider->stats.climb = 1;
        rider->weight = 60;
        rider->stats.fitness = 1;
        rider->stats.ftp = 1.0f + 0.1f * static_cast<float>(i);  // later riders are worth more
    }
    store.teams.Get("t")->AssignRoles();
    // Without this wait the file checks could run before the captains' files are written.
    store.FlushDataFiles();  // saves are written in the background
    int named = 0;
    const auto folder = Kelm::DataManagement::GetUserDataPath(100 + riders) / "riders";
    for (const auto& rider : store.teams.Get("t")->Riders()) {
        // Captains are saved at once; the others keep their new role in memory.
        EXPECT_EQ(std::filesystem::exists(folder / rider->id), rider->role == TeamRole::RoadCaptain)
            << rider->id;
        if (rider->role == TeamRole::RoadCaptain) {
            // The id without its "r" is the rider's index, and value rises with it. With 10 riders
            // and 2 captains, only r8 and r9 pass.
            ++named;
            // The most valuable riders lead.
            EXPECT_GE(std::stoi(rider->id.substr(1)), riders - captains) << rider->id;
        } else {
            EXPECT_EQ(rider->role, TeamRole::Domestique);
        }
    }
    EXPECT_EQ(named, captains);
    EXPECT_EQ(store.riders.Get("outsider")->role, TeamRole::RoadCaptain);
    // With no riders nothing changes, so the store isn't marked for syncing.
    EXPECT_EQ(store.toSync, riders > 0);
}

INSTANTIATE_TEST_SUITE_P(Sizes, TeamCaptains,
                         ::testing::Values(std::pair{0, 0}, std::pair{1, 1}, std::pair{4, 1},
                                           std::pair{10, 2}, std::pair{14, 2}, std::pair{15, 3},
                                           std::pair{20, 3}));

// Builds the team up step by step, because each figure depends on who is already in it: first
// nobody, then two coaches, then a principal who lifts them. The false or true argument leaves the
// lift out or adds it.
TEST_F(CareerFixture, StaffScoresSumTermsAndNormalise) {
    auto team = AddTeam("t");
    AddTeam("other");
    EXPECT_EQ(team->GetStaffScoreByRole(StaffRole::Coach, false), 0.0f);
    EXPECT_EQ(team->StaffScoreNormalized(), 0.0f);
    // Coach terms 0.7 x (y + 1) / 40: 0.3 needs about 16.14 years; use the exact figures.
    AddStaff("c1", "t", StaffRole::Coach, 11);  // 0.7 x 12 / 40 = 0.21
    AddStaff("c2", "t", StaffRole::Coach, 5);   // 0.7 x 6 / 40 = 0.105
    // A coach of another team, with high experience so that counting him by mistake would clearly
    // change the sums.
    AddStaff("elsewhere", "other", StaffRole::Coach, 30);
    EXPECT_NEAR(team->GetStaffScoreByRole(StaffRole::Coach, false), 0.315f, 1e-6f);
    // The total is taken once per coach and then divided by 5: 2 x 0.315 / 5 = 0.126.
    EXPECT_NEAR(team->GetStaffScoreByRoleNormalized(StaffRole::Coach, false), 2 * 0.315f / 5,
                1e-6f);
    EXPECT_EQ(team->GetStaffByRole(StaffRole::Coach).size(), 2u);
    // Without a principal the coaches get no lift.
    EXPECT_NEAR(team->GetStaffScoreByRole(StaffRole::Coach, true), 0.315f, 1e-6f);
    // Every member adds his role's whole total: two coaches count it twice.
    EXPECT_NEAR(team->StaffScoreNormalized(), 2 * 0.315f / 43, 1e-6f);

    AddStaff("p", "t", StaffRole::TeamPrincipal, 19);  // 1 x 20 / 40 = 0.5, limit 1
    // Each coach: (b + RolePlus) x 0.5 with RolePlus = mean(principal 0.5, scientists 0).
    const float withPlus = (0.21f + 0.25f) * 0.5f + (0.105f + 0.25f) * 0.5f;
    // The lift adds 0.25 to each coach and the principal's 0.5 then scales the sum: 0.46 x 0.5 +
    // 0.355 x 0.5 = 0.4075.
    EXPECT_NEAR(team->GetStaffScoreByRole(StaffRole::Coach, true), withPlus, 1e-6f);
    // The principal has no deputy, so no lift.
    EXPECT_NEAR(team->StaffScoreNormalized(), (2 * withPlus + 0.5f) / 43, 1e-6f);
}

// Only a title deal restricts the team name. It must then contain the sponsor's name in the same
// letter case, anywhere in the text, and a refusal returns the sponsor that caused it.
TEST_F(CareerFixture, SponsorshipsAndTheTitleNameCheck) {
    auto team = AddTeam("t");
    auto acme = std::make_shared<Kelm::Sponsor>();
    acme->id = "acme";
    acme->name = "Acme";
    store.sponsors.Set("acme", acme);
    auto bolt = std::make_shared<Kelm::Sponsor>();
    bolt->id = "bolt";
    bolt->name = "Bolt";
    store.sponsors.Set("bolt", bolt);

    EXPECT_TRUE(team->IsNameForSponsorsAcceptable("Anything").success);
    // An ordinary deal, so the name stays free even though it doesn't mention Bolt.
    team->AddSponsorship(*bolt, 1000, 1, false);
    EXPECT_TRUE(team->IsNameForSponsorsAcceptable("Anything").success);
    Kelm::Sponsorship& deal = team->AddSponsorship(*acme, 20000, 3, true);
    EXPECT_EQ(deal.amount, 20000);
    EXPECT_TRUE(deal.title);
    EXPECT_TRUE(team->HasSponsor(*acme));

    const auto lower = team->IsNameForSponsorsAcceptable("acme racing");
    EXPECT_FALSE(lower.success);
    EXPECT_EQ(lower.sponsor, acme);
    EXPECT_TRUE(team->IsNameForSponsorsAcceptable("Team Acme Racing").success);

    // A team holds at most one deal per sponsor. The second attempt throws with an exact message
    // and leaves the list at its two deals.
    try {
        team->AddSponsorship(*acme, 5, 1, false);
        FAIL() << "a second deal with one sponsor must fail";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "Team t already has the sponsor Acme");
    }
    EXPECT_EQ(team->sponsorships.size(), 2u);

    // A title sponsor that left the store is skipped by the check.
    store.sponsors.Remove("acme");
    EXPECT_TRUE(team->IsNameForSponsorsAcceptable("x").success);

    // The deal is found by the sponsor's id in the team's own list, so it can still be removed
    // after the sponsor has left the store. The pointer may be dereferenced here because the deal
    // is known to exist; afterwards the same lookup gives null.
    team->RemoveSponsorship(*team->GetSponsorship(*acme));
    EXPECT_FALSE(team->HasSponsor(*acme));
    EXPECT_EQ(team->GetSponsorship(*acme), nullptr);
    EXPECT_TRUE(team->HasSponsor(*bolt));
}

TEST(Team, ExpiredSponsorshipsStayUntilCleaned) {
    Team team;
    // A negative length puts the expiry one day in the past, so the deal is already over when it
    // is made.
    team.sponsorships.emplace_back("old", 100, Engine::TimeSpan::FromDays(-1), false);
    team.sponsorships.emplace_back("new", 100, Engine::TimeSpan::FromDays(10), false);
    Kelm::Sponsor old;
    old.id = "old";
    // HasSponsor doesn't look at the expiry, so a deal that has run out counts until the cleaning
    // call removes it.
    EXPECT_TRUE(team.HasSponsor(old));
    team.CleanExpiredSponsorships();
    ASSERT_EQ(team.sponsorships.size(), 1u);
    EXPECT_EQ(team.sponsorships[0].id, "new");
}

TEST_F(CareerFixture, RankingPositionsAndSeasonWins) {
    auto low = AddTeam("low", 100);
    auto high = AddTeam("high", 900);
    EXPECT_EQ(high->SeasonRankingPos(), 1);
    EXPECT_EQ(low->SeasonRankingPos(), 2);
    Team unstored;
    unstored.id = "ghost";
    // Positions start at 1 for the most points; 0 means the team isn't in the store.
    EXPECT_EQ(unstored.SeasonRankingPos(), 0);

    EXPECT_EQ(high->WinsSeason(), 0);  // no profile, no season
    store.myPlayerData = std::make_shared<Kelm::PlayerData>();
    // currentSeason is an index from zero into careerSeasons, not a season number: 1 selects the
    // second entry, whose Number is 2, and results are matched against that Number.
    store.myPlayerData->campaign.currentSeason = 1;
    for (int n = 1; n <= 2; ++n) {
        auto season = std::make_shared<Kelm::Career::Season>();
        season->Number = n;
        store.careerSeasons.push_back(season);
    }
    // Rows are added in finishing order, so the first team listed is the winner.
    auto addResult = [&](const std::string& id, int season, std::vector<std::string> teams) {
        auto result = std::make_shared<Kelm::RaceResult>();
        result->season = season;
        for (const auto& teamId : teams) {
            Kelm::SessionResult row;
            row.riderId = "r";
            row.teamId = teamId;
            result->results.push_back(row);
        }
        store.raceResults.Set(id, result);
    };
    addResult("won", 2, {"high", "low"});
    addResult("second", 2, {"low", "high"});
    addResult("lastYear", 1, {"high"});
    addResult("wonAgain", 2, {"high"});
    // "won" and "wonAgain" count. "second" was won by the other team and "lastYear" belongs to
    // season 1.
    EXPECT_EQ(high->WinsSeason(), 2);
    EXPECT_EQ(low->WinsSeason(), 1);
    // An index past the two stored seasons must give zero wins instead of reading beyond the list.
    store.myPlayerData->campaign.currentSeason = 5;
    EXPECT_EQ(high->WinsSeason(), 0);
}

TEST(Team, PayDateIsAWeekAfterTheLastSalaries) {
    Team team;
    team.lastSalaryRoutine = Engine::DateTime::Now().AddDays(-2);
    const double left = team.TimeUntilNextPayDate().TotalDays();
    // Seven days minus the two already gone leaves 5. The tolerance of 1e-4 days, about 9 seconds,
    // covers the time that passes between the two clock readings.
    EXPECT_NEAR(left, 5.0, 1e-4);
    EXPECT_NEAR((team.NextPayDate() - team.lastSalaryRoutine).TotalDays(), 7.0, 1e-6);
}

// Fills the nested lists as well as the plain fields, so that one dropped on the way to the copy
// is noticed.
TEST(Team, JsonRoundTripKeepsListsAndKits) {
    Team team;
    team.id = "t-1";
    team.name = "Blue";
    team.kit = Kelm::Kit::DefaultKit();
    team.kit.SetProp("frame", "FF0000");
    team.inventory = Kelm::Kit::DefaultInventory();
    team.TransactKredos(100000, KredoTransactionReference::StartUp);
    team.AddSeasonPoints(12);
    team.sponsorships.emplace_back("s", 10, Engine::TimeSpan::FromDays(1), true);
    const Team copy = team.Clone();
    EXPECT_EQ(copy.id, "t-1");
    EXPECT_EQ(copy.kit.GetProp("frame"), "FF0000");
    // Only the frame was changed, so the jersey must still be the one from the default kit.
    EXPECT_EQ(copy.kit.jersey, "KitJerseys_Brac");
    EXPECT_EQ(copy.inventory.size(), 14u);
    ASSERT_EQ(copy.transactions.size(), 1u);
    EXPECT_EQ(copy.transactions[0].reference, KredoTransactionReference::StartUp);
    EXPECT_EQ(copy.spRecord.size(), 1u);
    EXPECT_EQ(copy.sponsorships[0].expires, team.sponsorships[0].expires);
    // Never set here, so the copy must keep the starting value of -1 and not turn it into 0, which
    // would read as a season without points.
    EXPECT_EQ(copy.lastSeasonPoints, -1);
    EXPECT_FALSE(Engine::Json::ToJson(team).contains("id"));
}

// The score uses years + 1, which would overflow as an int at the maximum, so the sum has to be
// formed in a wider or floating type. The expected score is about 5.37 million, where floats are
// coarse, hence the wide tolerance.
TEST_F(CareerFixture, StaffScoreOfExtremeExperienceDoesNotOverflow) {
    auto team = AddTeam("t");
    AddStaff("old", "t", StaffRole::Chef, std::numeric_limits<int>::max());
    EXPECT_NEAR(team->GetStaffScoreByRole(StaffRole::Chef, false), 0.1f * 2147483648.0f / 40, 1e3f);
}
