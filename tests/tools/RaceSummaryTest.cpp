// The race simulator's summary of a race: groups at the finish, the break ahead of the
// peloton, and the line the tactics report reads.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "RaceSummary.h"

// Finish times go through GroupFinishers, hand-built bunches through BreakAhead, and a filled
// RaceSummary through FormatSummary, whose text is compared as a whole line. The two table tests
// stream the case name into each expectation, so a failure names its row. The line test takes its
// groups from GroupFinishers, so a change in grouping can show there too.
TEST(RaceSummaryGroups, AChainOfGapsOfAtMostASecondIsOneGroup) {
    struct Case {
        const char* name;
        std::vector<float> times;
        std::vector<int> sizes;
        float spread;
        float firstGap;
    };
    // A firstGap of -1 means there is no second group. Otherwise it runs from the winner to the
    // first rider of the second group, not from the last rider of the winner's group: 100, 100.25
    // and 105 give 5, not 4.75.
    const std::vector<Case> cases = {
        {"nobody finished", {}, {}, 0, -1},
        {"a lone finisher", {3600}, {1}, 0, -1},
        {"a gap of exactly a second stays in the group", {100, 101}, {2}, 1, -1},
        {"a long chain of small gaps is one group", {100, 100.5f, 101.4f, 102.3f}, {4}, 2.3f, -1},
        {"a solo winner, a pair, a straggler", {100, 101.5f, 101.6f, 110}, {1, 2, 1}, 10, 1.5f},
        {"times in any order", {105, 100, 100.25f}, {2, 1}, 5, 5},
    };
    for (const Case& c : cases) {
        const FinishGroups groups = GroupFinishers(c.times);
        EXPECT_EQ(groups.sizes, c.sizes) << c.name;
        EXPECT_NEAR(groups.spread, c.spread, 1e-3) << c.name;
        EXPECT_NEAR(groups.firstGap, c.firstGap, 1e-3) << c.name;
    }
    // The second argument narrows the allowed gap. Steps of 0.5 exceed 0.4, so each rider is
    // alone, while the default of a second would put all three together.
    EXPECT_EQ(GroupFinishers({100, 100.5f, 101.0f}, 0.4f).sizes, (std::vector<int>{1, 1, 1}));
}

namespace {

struct Fixture {
    int riders;
    float timeFromFront;
};

Kelm::Session::BunchList Bunches(const std::vector<Fixture>& fixture) {
    Kelm::Session::BunchList list;
    for (const Fixture& f : fixture) {
        // Only the number of handles matters here, so they are left default-made and no Player has
        // to exist.
        auto bunch = std::make_shared<Kelm::Bunch>(
            std::vector<Engine::Handle<Player>>(static_cast<std::size_t>(f.riders)));
        bunch->timeFromFront = f.timeFromFront;
        list.push_back(bunch);
    }
    return list;
}

}  // namespace

TEST(RaceSummaryBreak, RidersAheadOfTheLargestBunchAndItsGap) {
    struct Case {
        const char* name;
        std::vector<Fixture> bunches;
        int riders;
        float gap;
    };
    // In the third case the 100 riders are the peloton: 2 + 1 are ahead of it and the ten behind
    // do not count. The gap is the peloton's own time from the front, 42.5, and an unknown time of
    // -1 must come out as 0.
    const std::vector<Case> cases = {
        {"no bunches yet", {}, 0, 0},
        {"the peloton leads", {{50, 0}, {3, 20}}, 0, 0},
        {"two groups up the road", {{2, 0}, {1, 5}, {100, 42.5f}, {10, 60}}, 3, 42.5f},
        {"of equal bunches the front one is the peloton", {{5, 0}, {5, 10}}, 0, 0},
        {"times not yet known read as no gap", {{1, -1}, {9, -1}}, 1, 0},
    };
    for (const Case& c : cases) {
        const BreakAway ahead = BreakAhead(Bunches(c.bunches));
        EXPECT_EQ(ahead.riders, c.riders) << c.name;
        EXPECT_FLOAT_EQ(ahead.gap, c.gap) << c.name;
    }
}

TEST(RaceSummaryLine, EveryFigureAsKeyAndValue) {
    RaceSummary s;
    s.seed = 7;
    s.race = "HighRidge-Classic";
    s.riders = 150;
    s.finishers = 149;
    // Double quotes inside a name must come out as single ones, since double quotes delimit the
    // value in the line.
    s.winner = "Jo \"Rocket\" Lind";
    s.winnerType = "Sprinter";
    s.winnerTeam = "Team 03";
    // The winner's group is 100 and 100.4, the second starts at 103, so the line reads
    // first_gap_s=3.00 and spread_s=4.00.
    s.groups = GroupFinishers({100, 100.4f, 103, 103.5f, 104});
    s.attacks = 12;
    s.finaleAttacks = 30;
    s.attackers = 9;
    // Gap first, then riders, the reverse of the order in the break test's Case.
    s.biggestBreak = {41.3f, 3};
    // Counts are matched to type names by position, and here they add up to the 150 riders.
    s.fieldTypes = {1, 2, 3, 4, 5, 135};
    EXPECT_EQ(FormatSummary(s),
              "summary: seed=7 race=HighRidge-Classic riders=150 finishers=149 "
              "winner=\"Jo 'Rocket' Lind\" winner_type=Sprinter winner_team=\"Team 03\" "
              "spread_s=4.00 group_of_winner=2 groups=2 first_gap_s=3.00 attacks=12 "
              "finale_attacks=30 attackers=9 break_gap_s=41.3 break_riders=3 field_AllRounder=1 "
              "field_Climber=2 field_TimeTriallist=3 field_Puncheur=4 field_Rouler=5 "
              "field_Sprinter=135\n");

    // A race nobody finished still gives a whole line.
    const std::string empty = FormatSummary(RaceSummary{});
    // The space ending each part closes the value, so a longer number starting with 0 would not
    // match.
    for (const char* part : {"finishers=0 ", "winner=\"\" ", "winner_type=none ",
                             "group_of_winner=0 ", "groups=0 ", "first_gap_s=- "})
        EXPECT_NE(empty.find(part), std::string::npos) << part << " in " << empty;
}
