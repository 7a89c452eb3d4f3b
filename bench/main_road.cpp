// The main road of the game as one program to time from outside (one walk a run): the game
// in its window under SDL's offscreen driver against the local web service, walked through the
// screens as the main-road test walks it (tests/mainroad). The argument says how far:
//   anchor   the start screen shown, then quit: booting, the window and the web service alone;
//   rollout  up to the challenge's race loaded and waiting at the roll-out;
//   race     on through the race at 20x fast-forward until every rider is home;
//   road     the whole road, to the career dashboard moved on.
// The race's own time is the difference of "race" and "rollout"; the whole road's is "road"
// beside "anchor". The exit status is 0 when the walk reached its end, 1 when a step failed.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "mainroad/MainRoad.h"

namespace {

int Usage() {
    std::fprintf(stderr, "usage: bench_main_road anchor|rollout|race|road\n");
    return 2;
}

bool Failed() {
    return ::testing::Test::HasFatalFailure();
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (argc != 2)
        return Usage();
    const std::string until = argv[1];
    if (until != "anchor" && until != "rollout" && until != "race" && until != "road")
        return Usage();
    using namespace MainRoadWalk;
    setenv("TAVRIN_LOG_QUIET", "1", 0);
    Device device;
    Road road{device};
    if (!road.started) {
        std::fprintf(stderr, "no OpenGL can be had here: %s\n", road.game.error.c_str());
        return 1;
    }
    Splash(road);
    if (Failed() || until == "anchor")
        return Failed() ? 1 : 0;
    JoinAndLogIn(road);
    if (!Failed())
        BuildTheTeam(road);
    if (!Failed())
        ToTheRollout(road);
    if (Failed() || until == "rollout")
        return Failed() ? 1 : 0;
    RaceToTheFinish(road);
    if (Failed() || until == "race")
        return Failed() ? 1 : 0;
    AfterTheRace(road);
    return Failed() ? 1 : 0;
}
