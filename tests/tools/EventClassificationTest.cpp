// The game server's classification of an event: the finish in order of arrival, the points
// at the lines and the standings sent when the event is over.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "tools/gameserver/EventClassification.h"

namespace {

using GameServer::EventClassification;
using Line = EventClassification::Line;
using LineType = EventClassification::LineType;

EventClassification::Entrant Entrant(int id, bool youth = false) {
    return {id, "First", "Rider" + std::to_string(id), "GB", youth};
}

// (classification, player id, value) of each row.
std::vector<std::tuple<int, int, int>> Rows(const std::vector<GameMessages::SessionResult>& rows) {
    std::vector<std::tuple<int, int, int>> out;
    for (const auto& row : rows)
        out.emplace_back(row.classification, row.playerId, row.value);
    return out;
}

TEST(EventClassification, RidersFinishInOrderOfArrivalWithTheirWholeSeconds) {
    EventClassification race(100.0f, {});
    EXPECT_FALSE(race.Ride(Entrant(1), 99.9f, 10.0).has_value());
    const auto first = race.Ride(Entrant(2), 100.0f, 12.7);
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(first->classification, 0);
    EXPECT_EQ(first->playerId, 2);
    EXPECT_EQ(first->value, 12);
    EXPECT_EQ(first->lastName, "Rider2");
    // A finisher finishes once, however far it rides on.
    EXPECT_FALSE(race.Ride(Entrant(2), 150.0f, 20.0).has_value());
    ASSERT_TRUE(race.Ride(Entrant(1), 130.0f, 14.2).has_value());
    EXPECT_EQ(race.PlaceOf(2), 1);
    EXPECT_EQ(race.PlaceOf(1), 2);
    EXPECT_EQ(race.PlaceOf(3), 0);
}

TEST(EventClassification, LinesScoreByOrderAndTheStandingsFollowTheCourse) {
    struct Case {
        const char* name;
        std::vector<Line> lines;
        std::vector<std::tuple<int, int, int>> standings;
    };
    const std::vector<Case> cases = {
        // Rider 2 is first over the sprint (20) and finishes first; the young rider 1 second.
        {"a sprint",
         {{40.0f, LineType::Sprint}},
         {{1, 2, 10}, {1, 1, 11}, {2, 2, 20}, {2, 1, 19}, {4, 1, 11}}},
        // Two climbs: rider 1 tops both second (19 + 19); no sprint classification.
        {"two climbs",
         {{80.0f, LineType::Mountains}, {30.0f, LineType::Mountains}},
         {{1, 2, 10}, {1, 1, 11}, {3, 2, 40}, {3, 1, 38}, {4, 1, 11}}},
        {"no lines", {}, {{1, 2, 10}, {1, 1, 11}, {4, 1, 11}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EventClassification race(100.0f, c.lines);
        // Rider 2 always a little ahead of rider 1; one call may pass two lines at once.
        for (float d : {35.0f, 85.0f, 100.0f}) {
            race.Ride(Entrant(2), d, 10.0);
            race.Ride(Entrant(1, true), d - 1.0f, 11.0);
        }
        race.Ride(Entrant(1, true), 100.0f, 11.0);
        EXPECT_EQ(Rows(race.Standings()), c.standings);
    }
}

TEST(EventClassification, AfterFifteenRidersALineScoresNothing) {
    EventClassification race(1000.0f, {{10.0f, LineType::Sprint}});
    for (int id = 1; id <= 16; ++id)
        race.Ride(Entrant(id), 1000.0f, 100.0 + id);
    const auto rows = race.Standings();
    std::vector<int> sprint;
    for (const auto& row : rows)
        if (row.classification == 2)
            sprint.push_back(row.value);
    const std::vector<int> expected = {20, 19, 17, 16, 15, 13, 12, 11, 9, 8, 7, 5, 4, 3, 1, 0};
    EXPECT_EQ(sprint, expected);
}

}  // namespace
