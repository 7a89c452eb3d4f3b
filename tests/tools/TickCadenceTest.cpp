// The game server's tick schedule: a costly tick must not stretch the rate, and a stalled one
// must not be made up by a burst.
#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "tools/gameserver/TickCadence.h"

namespace {

using GameServer::TickCadence;
using namespace std::chrono_literals;

struct TickRun {
    std::chrono::milliseconds at;    // when the tick runs, after the start
    double seconds;                  // the motion it covers
    std::chrono::milliseconds next;  // when the next one is due, after the start
};

struct CadenceCase {
    const char* name;
    std::vector<TickRun> runs;
};

class TickCadenceTable : public testing::TestWithParam<CadenceCase> {};

TEST_P(TickCadenceTable, DueOnTheCadence) {
    const auto start = TickCadence::Clock::time_point{} + 10s;
    TickCadence cadence(250ms, start);
    for (const TickRun& run : GetParam().runs) {
        const TickCadence::Step step = cadence.Advance(start + run.at);
        EXPECT_NEAR(step.seconds, run.seconds, 1e-9) << "tick at " << run.at.count() << " ms";
        EXPECT_EQ(step.next, start + run.next) << "tick at " << run.at.count() << " ms";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Ticks, TickCadenceTable,
    testing::Values(CadenceCase{"OnTime",
                                {{0ms, 0, 250ms}, {250ms, 0.25, 500ms}, {500ms, 0.25, 750ms}}},
                    // The timer fires a little late each time (the tick before took long): the next
                    // tick is still due on the cadence, not a period after the late one.
                    CadenceCase{"LateTimerKeepsTheRate",
                                {{0ms, 0, 250ms}, {420ms, 0.42, 500ms}, {510ms, 0.09, 750ms}}},
                    // A stall longer than a period: one tick covers the gap and the schedule
                    // restarts from it instead of firing the missed ticks back to back.
                    CadenceCase{"StallIsNotMadeUpByABurst",
                                {{0ms, 0, 250ms}, {900ms, 0.9, 1150ms}, {1150ms, 0.25, 1400ms}}}),
    [](const testing::TestParamInfo<CadenceCase>& info) { return info.param.name; });

}  // namespace
