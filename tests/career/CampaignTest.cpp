/*
 * Tests the career campaign: progress through seasons and challenges, objectives, the team's money
 * and inventory, the choice of entrants, the races made from challenges, and the calendar. The
 * fixtures build on each other: CampaignFixture puts a profile and a career team into the shared
 * store, CareerWorld adds the content's teams and runs the clock, and ChallengeFixture adds small
 * teams of known ranking. Tests change the campaign through State() and then read the result from
 * the same store. Profile and seasons must therefore be in the store before the campaign is asked
 * about them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <set>
#include <sstream>

#include "CareerFixture.h"
#include "Scripts/Content/Calendar.h"
#include "Scripts/Content/Campaign.h"
#include "Scripts/Content/Career/Challenge.h"
#include "Scripts/Content/Career/Objective.h"
#include "Scripts/Content/Cron.h"
#include "Scripts/Content/Race.h"
#include "engine/Services/Json.h"

using Kelm::Campaign;
using Kelm::SessionResult;
using Kelm::TeamRanking;
using Kelm::Career::Objective;
using Kelm::Career::Season;

namespace {

// A signed-in profile (id 7) whose career team is "career", and the built-in season file.
struct CampaignFixture : CareerFixture {
    std::shared_ptr<Kelm::Team> career;

    void SetUp() override {
        CareerFixture::SetUp();
        store.myPlayerData = std::make_shared<Kelm::PlayerData>();
        // The id must not be zero, because Campaign::Instance() returns null for a profile with id
        // 0 and State() dereferences its result.
        store.myPlayerData->id = 7;
        career = AddTeam("career");
        store.myPlayerData->campaign.SetTeam(*career);
    }

    // Reads the season file into plain values, then wraps each one in a shared pointer and links
    // it up. It returns void because the ASSERT macros leave a function with a bare return.
    void LoadBuiltInSeasons() {
        const char* dir = std::getenv("TAVRIN_CONTENT_DIR");
        ASSERT_NE(dir, nullptr);
        std::ifstream in(std::filesystem::path(dir) / "data" / "career-seasons.json");
        std::stringstream text;
        text << in.rdbuf();
        std::vector<Season> seasons;
        ASSERT_TRUE(Engine::Json::FromText(text.str(), seasons, "CAREER"));
        store.careerSeasons.clear();
        for (std::size_t i = 0; i < seasons.size(); ++i) {
            // The season is moved to its final place before SetSeason runs, so its challenges are
            // linked to the object the store keeps and not to the element in the temporary vector.
            auto season = std::make_shared<Season>(std::move(seasons[i]));
            // Season numbers count from 1, while currentSeason is an index from 0.
            season->Number = static_cast<int>(i) + 1;
            for (auto& challenge : season->challenges) {
                challenge.SetSeason(season);
            }
            store.careerSeasons.push_back(season);
        }
    }

    // Adds a season of default challenges. The list is resized once, before the links are set, so
    // the linked challenges are not moved afterwards.
    void AddSeason(int challenges) {
        auto season = std::make_shared<Season>();
        season->challenges.resize(static_cast<std::size_t>(challenges));
        for (auto& challenge : season->challenges) {
            challenge.SetSeason(season);
        }
        // Taken before the push, so the first season added gets number 0 + 1 = 1.
        season->Number = static_cast<int>(store.careerSeasons.size()) + 1;
        store.careerSeasons.push_back(season);
    }

    // Looks the campaign up on each call, so it follows the profile in the store. It needs a
    // profile with a nonzero id.
    Campaign& State() { return *Campaign::Instance(); }
};

TEST_F(CampaignFixture, NoCampaignWithoutAProfileOrWithProfileIdZero) {
    store.myPlayerData->id = 0;
    EXPECT_EQ(Campaign::Instance(), nullptr);
    store.myPlayerData.reset();
    EXPECT_EQ(Campaign::Instance(), nullptr);
}

TEST_F(CampaignFixture, TheBuiltInSeasonsUseEveryObjectiveType) {
    LoadBuiltInSeasons();
    ASSERT_EQ(store.careerSeasons.size(), 2u);
    // Both sets gather values over all the seasons, because a single challenge need not use every
    // objective type or position.
    std::set<std::string> keys;
    std::set<int> positions;
    for (const auto& season : store.careerSeasons) {
        EXPECT_GE(season->challenges.size(), 2u);
        for (const auto& challenge : season->challenges) {
            EXPECT_FALSE(challenge.objectives.empty()) << challenge.name;
            for (const auto& objective : challenge.objectives) {
                keys.insert(objective.key);
                EXPECT_NE(objective.Label(), "UNKNOWN OBJECTIVE LABEL");
                if (objective.key == Objective::Position) {
                    positions.insert(objective.ValueAsInt());
                }
            }
            // Each built-in challenge must lead to a race; a null here would mean that its race,
            // route or stage could not be resolved.
            EXPECT_NE(challenge.Race(), nullptr) << challenge.name;
        }
    }
    EXPECT_EQ(keys, (std::set<std::string>{Objective::Position, Objective::TimeLimit}));
    // "any position", "win" and "n-th or better" are each used.
    EXPECT_TRUE(positions.contains(0) && positions.contains(1) && positions.contains(3));
    // Number() counts from 1 within the season, so index 1 gives 2.
    EXPECT_EQ(store.careerSeasons[1]->challenges[1].Number(), 2);
}

struct LabelCase {
    std::string key;
    double value;
    std::string label;
};

class ObjectiveLabels : public ::testing::TestWithParam<LabelCase> {};

// Position values are turned into whole places, while time limits keep their fraction: 1.5 stays
// "1.5 minutes". A key that is neither of the two gives the fallback text, which the built-in
// season test uses to spot unknown keys.
TEST_P(ObjectiveLabels, ReadAsTheScreenShowsThem) {
    const auto& c = GetParam();
    EXPECT_EQ((Objective{c.key, c.value}).Label(), c.label);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ObjectiveLabels,
    ::testing::Values(LabelCase{"Position", 1, "Win the race"},
                      LabelCase{"Position", 0, "Finish in any position"},
                      LabelCase{"Position", 3, "Finish race in 3rd or better"},
                      LabelCase{"Position", 2.5, "Finish race in 2nd or better"},  // halves to even
                      LabelCase{"Time Limit", 2, "Finish within 2 minutes of winner"},
                      LabelCase{"Time Limit", 1.5, "Finish within 1.5 minutes of winner"},
                      LabelCase{"Points", 1, "UNKNOWN OBJECTIVE LABEL"}));

struct AchievedCase {
    std::string key;
    double value;
    int careerPosition;  // 1-based finishing place of the career rider; 0: none finished
    float gapSeconds;    // the career rider's time behind the winner
    bool achieved;
};

// Joins the campaign fixture with WithParamInterface instead of TestWithParam, since the fixture
// already brings in the test base class and a second one would make it ambiguous.
struct ObjectiveAchieved : CampaignFixture, ::testing::WithParamInterface<AchievedCase> {};

// Builds six rows in finishing order and puts the career rider at the wanted place. With place 0
// no row is his, which stands for a team without a finisher.
TEST_P(ObjectiveAchieved, ComparesTheCareerTeamsBestRow) {
    const auto& c = GetParam();
    AddRider("mine", "career");
    std::vector<SessionResult> rows;
    for (int place = 1; place <= 6; ++place) {
        SessionResult row;
        const bool mine = place == c.careerPosition;
        row.riderId = mine ? "mine" : "other" + std::to_string(place);
        if (!mine) {
            AddRider(row.riderId, "rival");
        }
        // Rivals finish one second apart from 3600, while the career rider gets the gap from the
        // table. Times may disagree with row order: at place 3 with a gap of 10 he has 3610 and
        // the next row 3603, so the place must come from the row order.
        row.time = mine ? 3600.0f + c.gapSeconds : 3600.0f + static_cast<float>(place - 1);
        rows.push_back(row);
    }
    EXPECT_EQ((Objective{c.key, c.value}).GetIsAchieved(rows), c.achieved);
}

// The time limit is strict: 2 minutes is 120 seconds, so 119 passes and 120 fails. Position 0 is
// met even without a finisher, but Position 5 and a time limit are not. An unknown key is never
// achieved, even by the winner.
INSTANTIATE_TEST_SUITE_P(Table, ObjectiveAchieved,
                         ::testing::Values(AchievedCase{"Position", 3, 3, 10, true},
                                           AchievedCase{"Position", 3, 4, 10, false},
                                           AchievedCase{"Position", 1, 1, 0, true},
                                           AchievedCase{"Position", 1, 2, 1, false},
                                           AchievedCase{"Position", 0, 0, 0, true},
                                           AchievedCase{"Position", 5, 0, 0, false},
                                           AchievedCase{"Time Limit", 2, 5, 119, true},
                                           AchievedCase{"Time Limit", 2, 5, 120, false},
                                           AchievedCase{"Time Limit", 2, 0, 0, false},
                                           AchievedCase{"Points", 1, 1, 0, false}));

TEST_F(CampaignFixture, AdvanceChallengeCompletesTheSeasonAtItsLastChallenge) {
    AddSeason(5);
    // Index 3 is the fourth of five challenges, so one step leads to the last challenge and the
    // next step leaves the season with none current.
    State().currentChallenge = 3;
    State().AdvanceChallenge();
    EXPECT_EQ(State().currentChallenge, 4);
    EXPECT_FALSE(State().seasonComplete);
    // Compares addresses: the campaign hands out the challenge held in the store, not a copy, so
    // changes made through the pointer reach the season.
    EXPECT_EQ(State().CurrentChallenge(), &store.careerSeasons[0]->challenges[4]);
    State().AdvanceChallenge();
    EXPECT_EQ(State().currentChallenge, 5);
    EXPECT_TRUE(State().seasonComplete);
    EXPECT_EQ(State().CurrentChallenge(), nullptr);
}

struct ProgressCase {
    int challenges;
    int passed;
    float progress;
};

struct SeasonProgress : CampaignFixture, ::testing::WithParamInterface<ProgressCase> {};

// The percentage is cut down, not rounded: 2 of 3 is 66.67 and gives 66. A season without
// challenges gives 0 instead of dividing by zero.
TEST_P(SeasonProgress, IsTheWholePercentPassed) {
    AddSeason(GetParam().challenges);
    State().currentChallenge = GetParam().passed;
    EXPECT_FLOAT_EQ(State().SeasonProgress(), GetParam().progress);
}

INSTANTIATE_TEST_SUITE_P(Table, SeasonProgress,
                         ::testing::Values(ProgressCase{8, 2, 25}, ProgressCase{3, 1, 33},
                                           ProgressCase{3, 2, 66}, ProgressCase{5, 0, 0},
                                           ProgressCase{0, 0, 0}));

// Moving on resets the season's own state and shifts the team's points to lastSeasonPoints.
TEST_F(CampaignFixture, AdvanceSeasonMovesTeamPointsAndStopsAtTheLastSeason) {
    AddSeason(2);
    AddSeason(2);
    career->seasonPoints = 1200;
    State().currentChallenge = 2;
    State().seasonComplete = true;
    State().seasonDistance = 80;
    ASSERT_TRUE(State().AdvanceSeason());
    EXPECT_EQ(State().currentSeason, 1);
    EXPECT_EQ(State().currentChallenge, 0);
    EXPECT_FALSE(State().seasonComplete);
    EXPECT_EQ(State().seasonDistance, 0);
    EXPECT_EQ(career->lastSeasonPoints, 1200);
    EXPECT_EQ(career->seasonPoints, 0);

    // The second call finds no further season. It must return false before touching the points, or
    // 300 would overwrite the 1200 kept from the season before.
    career->seasonPoints = 300;
    EXPECT_FALSE(State().AdvanceSeason());
    EXPECT_EQ(State().currentSeason, 1);
    EXPECT_EQ(career->seasonPoints, 300);
    EXPECT_EQ(career->lastSeasonPoints, 1200);
}

// The career world as a new account gets it: the computer teams of the content, their riders
// and staff signed by the career clock, and the built-in seasons, whose second season races
// ranked challenges only.
struct CareerWorld : CampaignFixture {
    Kelm::Cron* clock = nullptr;

    // The clock's first update comes last because it works on what the store holds by then:
    // countries, names, seasons and teams.
    void SetUp() override {
        CampaignFixture::SetUp();
        store.LoadCountries();
        store.LoadNames();
        curves->newRiderFTPCurve = Engine::AnimationCurve::Linear(0, 0.8f, 1, 1);
        LoadBuiltInSeasons();
        const std::filesystem::path folder =
            std::filesystem::path(std::getenv("TAVRIN_CONTENT_DIR")) / "records" / "teams";
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            std::ifstream in(entry.path());
            std::stringstream text;
            text << in.rdbuf();
            auto team = std::make_shared<Kelm::Team>();
            ASSERT_TRUE(Engine::Json::FromText(text.str(), *team, entry.path().string()));
            // The file name without its extension becomes the team's id and its key in the store.
            team->id = entry.path().stem().string();
            team->readOnly = true;  // as the web service hands them out
            store.teams.Set(team->id, team);
        }
        clock = runtime.CreateObject("Clock")->AddComponent<Kelm::Cron>().Get();
        // A fixed seed makes the clock draw the same random numbers on each run.
        clock->random = std::make_shared<Engine::RandomSource>(5);
        clock->UpdateRoutine();
    }

    // The rankings of the teams a challenge's field comes from, counted.
    std::map<TeamRanking, int> FieldOf(Kelm::Career::Challenge& challenge) {
        // UpdateChallenge leaves a filled entrant list as it is, so the list is emptied to force a
        // new choice from the present rankings.
        challenge.entrants.clear();
        challenge.UpdateChallenge();
        // Entrants are riders; the set reduces them to their teams, so a squad of several riders
        // counts once.
        std::set<std::string> teams;
        for (const std::string& id : challenge.entrants)
            if (const auto rider = store.riders.Get(id))
                teams.insert(rider->teamId);
        std::map<TeamRanking, int> field;
        for (const std::string& id : teams) {
            EXPECT_NE(id, career->id);
            ++field[store.teams.Get(id)->Ranking()];
        }
        return field;
    }

    // Counts computer teams only. The career team is left out because it never enters a
    // challenge's field through UpdateChallenge.
    int Teams(TeamRanking ranking) {
        int count = 0;
        for (const auto& [id, team] : store.teams)
            count += id != career->id && team->Ranking() == ranking ? 1 : 0;
        return count;
    }
};

// The first season's challenges field the unranked computer teams only; the roll-over keeps
// every team's ranking (a fixed one, or one earned with points), so the second season's
// ranked challenges are filled with ranked teams and at most three unranked ones.
TEST_F(CareerWorld, RankedComputerTeamsRaceTheSecondSeasonAfterTheRollOver) {
    ASSERT_EQ(store.careerSeasons.size(), 2u);
    const int unranked = Teams(TeamRanking::Unranked);
    // These minimums keep the later checks meaningful: after one unranked team climbs, at least
    // five remain to fill the three places open to them in a ranked challenge.
    ASSERT_GE(unranked, 6);
    ASSERT_GE(Teams(TeamRanking::ProTeam) + Teams(TeamRanking::WorldTour), 5);
    for (const auto& [id, team] : store.teams)
        if (id != career->id)
            EXPECT_EQ(team->Riders().size(), 8u) << id;
    for (auto& challenge : store.careerSeasons[0]->challenges) {
        SCOPED_TRACE(challenge.name);
        ASSERT_EQ(challenge.ranking, TeamRanking::Unranked);
        // One entry in the map means that a single ranking is present, so no ranked team slipped
        // in. The next check then compares the number of teams with what the challenge asks for,
        // or with all unranked teams if there are fewer.
        const auto field = FieldOf(challenge);
        EXPECT_EQ(field.size(), 1u);
        EXPECT_EQ(field.count(TeamRanking::Unranked) ? field.at(TeamRanking::Unranked) : 0,
                  std::min(challenge.teams, unranked));
    }

    // The season's points: one unranked team earned a Pro Team ranking with them.
    std::shared_ptr<Kelm::Team> climber;
    for (const auto& [id, team] : store.teams) {
        if (id == career->id)
            continue;
        // The points are given before the ranking is read, so the climber is a team that is still
        // unranked with 300 points.
        team->seasonPoints = 300;
        if (!climber && team->Ranking() == TeamRanking::Unranked)
            climber = team;
    }
    climber->seasonPoints = Vendor::TeamRankingThresholds.at(TeamRanking::ProTeam) + 500;
    // Confirms that 500 points above the threshold stay within the Pro Team band and do not reach
    // the next one.
    ASSERT_EQ(climber->Ranking(), TeamRanking::ProTeam);
    // Rankings are saved before the roll-over, since it sets seasonPoints to 0 and a ranking based
    // on those alone would then drop.
    std::map<std::string, TeamRanking> before;
    for (const auto& [id, team] : store.teams)
        before[id] = team->Ranking();
    State().currentChallenge = 3;
    State().seasonComplete = true;
    ASSERT_TRUE(State().AdvanceSeason());
    clock->UpdateRoutine();

    for (const auto& [id, team] : store.teams) {
        EXPECT_EQ(team->seasonPoints, 0) << id;
        EXPECT_EQ(team->Ranking(), before[id]) << id;
    }
    // Counted after the roll-over, so the climber is included among the ranked teams.
    const int ranked = Teams(TeamRanking::ProTeam) + Teams(TeamRanking::WorldTour);
    for (auto& challenge : State().CurrentSeason()->challenges) {
        SCOPED_TRACE(challenge.name);
        ASSERT_NE(challenge.ranking, TeamRanking::Unranked);
        // Not const, because the [] below adds a zero entry for a ranking that is absent from the
        // field.
        auto field = FieldOf(challenge);
        const int ofUnranked = field[TeamRanking::Unranked];
        const int total = ofUnranked + field[TeamRanking::ProTeam] + field[TeamRanking::WorldTour];
        EXPECT_LE(ofUnranked, 3);
        // The field takes every ranked team it has room for, then up to three unranked ones. With
        // 5 ranked teams and 10 places, 8 teams would start.
        EXPECT_EQ(total, std::min(challenge.teams, ranked + 3));
    }
}

struct StoredIndexCase {
    int challenge;  // as read from the profile
    int expected;
    bool complete;
};

struct AdvanceFromStoredIndex : CampaignFixture, ::testing::WithParamInterface<StoredIndexCase> {};

// Indices come from the profile file, so they may lie anywhere in the int range.
TEST_P(AdvanceFromStoredIndex, NeverRunsPastTheSeasonsEnd) {
    // An index past the end is pulled back to the number of challenges: 9 becomes 5 and the season
    // is complete. For the largest int, the range must be checked before adding one, because
    // signed overflow is undefined.
    AddSeason(5);
    State().currentChallenge = GetParam().challenge;
    State().AdvanceChallenge();
    EXPECT_EQ(State().currentChallenge, GetParam().expected);
    EXPECT_EQ(State().seasonComplete, GetParam().complete);
}

INSTANTIATE_TEST_SUITE_P(Table, AdvanceFromStoredIndex,
                         ::testing::Values(StoredIndexCase{2, 3, false},
                                           StoredIndexCase{4, 5, true}, StoredIndexCase{9, 5, true},
                                           StoredIndexCase{std::numeric_limits<int>::max(), 5,
                                                           true}));

TEST_F(CampaignFixture, AdvanceSeasonFromAStoredIndexPastTheEndChangesNothing) {
    AddSeason(2);
    AddSeason(2);
    career->seasonPoints = 300;
    State().seasonDistance = 80;
    // With two seasons, 2 is the first index past the end, and the largest int would overflow if
    // one were added before the check. The stored index is left alone, not clamped as it is for
    // challenges.
    for (const int stored : {2, std::numeric_limits<int>::max()}) {
        State().currentSeason = stored;
        EXPECT_FALSE(State().AdvanceSeason()) << stored;
        EXPECT_EQ(State().currentSeason, stored);
        EXPECT_EQ(State().seasonDistance, 80);
        EXPECT_EQ(career->seasonPoints, 300);
    }
}

TEST_F(CampaignFixture, WithoutSeasonsThereIsNothingCurrent) {
    EXPECT_EQ(State().CurrentSeason(), nullptr);
    EXPECT_EQ(State().CurrentChallenge(), nullptr);
    EXPECT_FALSE(State().AdvanceSeason());
    // A negative index must be refused as well as one that is too large, otherwise it would be
    // used to index the season list.
    State().currentSeason = -1;
    EXPECT_EQ(State().CurrentSeason(), nullptr);
}

// Reset clears the campaign's progress and its team, along with some profile entries: the
// first-race and tip flags go, while the clock's year stays.
TEST_F(CampaignFixture, ResetStartsANewCareerAndKeepsTheChampion) {
    AddSeason(3);
    State().currentChallenge = 2;
    State().seasonTime = 500;
    State().Champions.WorldChampion = "champ";
    store.myPlayerData->Set("bgFirstRace", true);
    store.myPlayerData->Set("tipCalendar", true);
    store.myPlayerData->Set("cron_year", 2026);
    auto rider = AddRider("r", "career");
    // A fitness this low makes the reset visible. One rider is on the career team and the other on
    // none, so the test shows that the reset reaches beyond the career team.
    rider->stats.fitness = 0.01f;
    auto loner = AddRider("loner");
    loner->stats.fitness = 0.01f;
    State().Reset();
    EXPECT_EQ(State().teamId, "");
    EXPECT_EQ(State().team(), nullptr);
    EXPECT_EQ(State().currentChallenge, 0);
    EXPECT_EQ(State().seasonTime, 0);
    EXPECT_EQ(State().Champions.WorldChampion, "champ");
    EXPECT_FALSE(store.myPlayerData->props.contains("bgFirstRace"));
    EXPECT_FALSE(store.myPlayerData->props.contains("tipCalendar"));
    EXPECT_TRUE(store.myPlayerData->props.contains("cron_year"));
    EXPECT_GT(rider->stats.fitness, 0.01f);
    EXPECT_GT(loner->stats.fitness, 0.01f);
}

TEST_F(CampaignFixture, KredosAndInventoryNeedACareerTeam) {
    career->kredos = 900;
    EXPECT_EQ(State().Kredos(), 900);
    State().SetKredos(100);
    EXPECT_EQ(career->kredos, 100);
    State().SetInventory({"helmet"});
    EXPECT_EQ(State().Inventory(), std::vector<std::string>{"helmet"});
    State().Reset();
    // Without a team there is nowhere to store the amount, so the call does nothing. The final
    // check reads the old team directly and finds its 100 untouched.
    State().SetKredos(5);
    EXPECT_EQ(State().Kredos(), 0);
    EXPECT_TRUE(State().Inventory().empty());
    EXPECT_EQ(career->kredos, 100);
}

// --- Challenge races and entrants ---------------------------------------------------

struct ChallengeFixture : CampaignFixture {
    Kelm::Career::Challenge challenge;

    // The points decide the ranking, with 0 for Unranked and 2500 for Pro Team in these tests. The
    // captain is the last rider added, so a squad that starts with him shows that he was picked by
    // role and not by order.
    std::shared_ptr<Kelm::Team> RankedTeam(const std::string& id, int points, int riders,
                                           bool withCaptain = true) {
        auto team = AddTeam(id, points);
        for (int i = 0; i < riders; ++i) {
            auto rider = AddRider(id + "-r" + std::to_string(i), id);
            rider->role = (withCaptain && i == riders - 1) ? Kelm::TeamRole::RoadCaptain
                                                           : Kelm::TeamRole::Domestique;
        }
        return team;
    }
};

// Three Pro Teams and three of the ten unranked teams fill the six places, and 6 teams of 4 riders
// make 24 entrants. A fourth unranked team or a missing ranked one would break the counts.
TEST_F(ChallengeFixture, ARankedChallengeAdmitsAtMostThreeUnrankedTeams) {
    for (int i = 0; i < 10; ++i) {
        RankedTeam("u" + std::to_string(i), 0, 6);
    }
    for (int i = 0; i < 3; ++i) {
        RankedTeam("p" + std::to_string(i), 2500, 6);
    }
    // The career team gets enough points and riders to look like a candidate, so its absence from
    // the field is due to its being the player's team.
    career->seasonPoints = 9000;
    for (int i = 0; i < 6; ++i) {
        AddRider("mine" + std::to_string(i), "career");
    }
    challenge.ranking = TeamRanking::ProTeam;
    challenge.teams = 6;
    challenge.squadSize = 4;
    // The choice is repeated on an emptied list, so the limit has to hold for several draws and
    // not for one lucky one.
    for (int attempt = 0; attempt < 5; ++attempt) {
        challenge.entrants.clear();
        challenge.UpdateChallenge();
        ASSERT_EQ(challenge.entrants.size(), 24u);
        std::map<std::string, int> perTeam;
        for (const auto& id : challenge.entrants) {
            ++perTeam[store.riders.Get(id)->teamId];
        }
        int unranked = 0;
        for (const auto& [team, count] : perTeam) {
            EXPECT_EQ(count, 4) << team;
            EXPECT_NE(team, "career");
            unranked += team[0] == 'u' ? 1 : 0;
        }
        EXPECT_EQ(unranked, 3);
        EXPECT_EQ(perTeam.size(), 6u);
    }
}

TEST_F(ChallengeFixture, SquadsStartWithTheCaptainAndFillWithoutOne) {
    RankedTeam("a", 0, 6, true);
    RankedTeam("b", 0, 6, false);
    RankedTeam("pro", 2500, 6);
    // Five teams are asked for but only two are unranked, so the field stays smaller: 2 squads of
    // 5 riders make 10.
    challenge.teams = 5;
    challenge.squadSize = 5;
    challenge.UpdateChallenge();
    // An Unranked challenge takes no ranked team; both Unranked teams send a full squad.
    ASSERT_EQ(challenge.entrants.size(), 10u);
    // Squads lie one after another in the list, so positions 0 and 5 are their first riders. The
    // order of the teams is not assumed, which is why the team is looked up before its captain is
    // expected.
    for (std::size_t start = 0; start < 10; start += 5) {
        const auto first = store.riders.Get(challenge.entrants[start]);
        if (first->teamId == "a") {
            EXPECT_EQ(first->role, Kelm::TeamRole::RoadCaptain);
        }
    }
    const auto before = challenge.entrants;
    // A second update must keep the chosen entrants, so that a field does not change once it has
    // been drawn.
    challenge.UpdateChallenge();
    EXPECT_EQ(challenge.entrants, before);
}

TEST_F(ChallengeFixture, AStoredRaceIsReadOnACopy) {
    auto stored = std::make_shared<Kelm::Race>();
    stored->id = "classic";
    stored->name = "Spring Classic";
    stored->ranking = TeamRanking::Unranked;
    stored->entrants = {"x"};
    store.races.Set(stored->id, stored);
    challenge.raceId = "classic";
    challenge.name = "Challenge Classic";
    challenge.ranking = TeamRanking::WorldTour;
    challenge.squadSize = 3;
    challenge.entrants = {"a", "b"};
    // The challenge's name, ranking, entrants, squad size and date replace those of the stored
    // race, but on a copy. Writing to the stored object would change the race for everything else
    // that reads it from the store.
    const auto race = challenge.Race();
    ASSERT_NE(race, nullptr);
    EXPECT_EQ(race->id, "classic");
    EXPECT_EQ(race->name, "Challenge Classic");
    EXPECT_EQ(race->ranking, TeamRanking::WorldTour);
    EXPECT_EQ(race->entrants, challenge.entrants);
    EXPECT_EQ(race->squadSizeOverride, 3);
    EXPECT_TRUE(race->readOnly);
    EXPECT_EQ(race->date, challenge.dateTime());
    EXPECT_EQ(stored->name, "Spring Classic");
    EXPECT_EQ(stored->ranking, TeamRanking::Unranked);
    EXPECT_EQ(stored->entrants, std::vector<std::string>{"x"});
    EXPECT_FALSE(stored->readOnly);

    // A stage or a race that cannot be found gives null, so callers have to check the result.
    challenge.stageNumber = 2;  // a one-day race has no stage 2
    EXPECT_EQ(challenge.Race(), nullptr);
    challenge.raceId = "missing";
    EXPECT_EQ(challenge.Race(), nullptr);
}

TEST_F(ChallengeFixture, ANewRaceIsMadeFromTheChallenge) {
    challenge.name = "Hill Climb";
    challenge.map = "RidersParadise";
    challenge.route = "RidersParadise-Short";
    challenge.laps = 3;
    challenge.hour = 15;
    challenge.format = Kelm::RaceFormat::IndividualTimeTrial;
    challenge.type = Kelm::RaceTypes::OneDayRace;
    // No raceId is set, so the race is built from the challenge's own fields, with today's date
    // and the challenge's hour.
    const auto race = challenge.Race();
    ASSERT_NE(race, nullptr);
    EXPECT_EQ(race->laps, 3);
    EXPECT_EQ(race->format, Kelm::RaceFormat::IndividualTimeTrial);
    EXPECT_EQ(race->date.Hour(), 15);
    EXPECT_EQ(race->date.Date(), Engine::DateTime::Today());
    // Each call gives a separate object, so a caller that needs one race throughout must keep the
    // pointer.
    EXPECT_NE(challenge.Race(), race);  // made anew on each read
}

TEST_F(CampaignFixture, TheCalendarListsStagesAndSkipsHiddenRaces) {
    auto oneDay = std::make_shared<Kelm::Race>();
    oneDay->id = "one";
    oneDay->date = Engine::DateTime(2026, 5, 1, 10, 0, 0);
    store.races.Set("one", oneDay);
    auto tour = std::make_shared<Kelm::Race>();
    tour->id = "tour";
    tour->type = Kelm::RaceTypes::StageRace;
    for (int day = 1; day <= 3; ++day) {
        Kelm::RaceStage stage;
        stage.date = Engine::DateTime(2026, 6, day, 10, 0, 0);
        tour->stages.push_back(stage);
    }
    store.races.Set("tour", tour);
    auto hidden = std::make_shared<Kelm::Race>();
    hidden->id = "hidden";
    hidden->hideFromCalendar = true;
    store.races.Set("hidden", hidden);

    const auto entries = Kelm::Calendar::Races();
    // One one-day race and three stages make 4. The tour is replaced by its stages, which point
    // back to it through parentRaceId, and the hidden race is left out.
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[0], oneDay);
    for (std::size_t i = 1; i < 4; ++i) {
        EXPECT_EQ(entries[i]->type, Kelm::RaceTypes::Stage);
        EXPECT_EQ(entries[i]->parentRaceId, "tour");
    }
    EXPECT_EQ(Kelm::Calendar::GetRacesOnDay(Engine::DateTime(2026, 6, 2)).size(), 1u);
    // Upcoming races are counted by day: stage 2 started at 10:00, two hours before the given
    // time, and is still included along with stage 3 on the next day.
    EXPECT_EQ(Kelm::Calendar::GetUpcomingRaces(Engine::TimeSpan::FromDays(1),
                                               Engine::DateTime(2026, 6, 2, 12, 0, 0))
                  .size(),
              2u);
}

}  // namespace
