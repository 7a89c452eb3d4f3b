// Who wears a leader's jersey in a race: on a stage race's second day, the leaders of the first
// day's classifications; the general leader wears only the general leader's jersey.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "RiderTacticsFixture.h"
#include "Scripts/Content/PointsResult.h"
#include "Scripts/Content/RaceResult.h"
#include "Scripts/Content/TimeResult.h"

namespace {

template <typename Row>
Row RowOf(const std::string& rider, float points = 0) {
    Row row;
    row.riderId = rider;
    if constexpr (std::is_same_v<Row, Kelm::PointsResult>)
        row.points = points;
    return row;
}

TEST_F(RiderTactics, OnASecondStageTheFirstStagesLeadersWearTheirJerseys) {
    auto first = std::make_shared<Kelm::RaceResult>();
    first->gcResults = {RowOf<Kelm::TimeResult>("Yellow"), RowOf<Kelm::TimeResult>("Green")};
    // The general leader also leads the sprint: the next row wears the sprint jersey.
    first->sprintResults = {RowOf<Kelm::PointsResult>("Yellow", 30),
                            RowOf<Kelm::PointsResult>("Green", 20)};
    first->mountainsResults = {RowOf<Kelm::PointsResult>("Dots", 8)};
    SecondStage(first);
    world->racingSession = session;
    const struct {
        const char* rider;
        const char* wears;  // nullptr: none
    } cases[] = {{"Yellow", "General Classification"},
                 {"Green", "Sprint Classification"},
                 {"Dots", "Mountains Classification"},
                 {"Plain", nullptr}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rider);
        Engine::Handle<Player> p = Racer(c.rider, rival);
        ASSERT_EQ(p->CompetitionJersey.has_value(), c.wears != nullptr);
        if (c.wears)
            EXPECT_EQ(p->CompetitionJersey->name, c.wears);
    }
    // A one-day race has no leaders.
    Race(AddRace("oneday", "One Day"));
    world->racingSession = session;
    EXPECT_FALSE(Racer("YellowAgain", rival)->CompetitionJersey.has_value());
    world->racingSession.reset();
}

}  // namespace
