// The main road walked end to end in a window, every stretch in turn (see MainRoad.h).
#include <gtest/gtest.h>

#include "mainroad/MainRoad.h"

namespace {

using namespace MainRoadWalk;

TEST(MainRoad, FromANewAccountToTheCareerMovedOn) {
    Device device;
    Road road{device};
    if (!road.started)
        GTEST_SKIP() << "no OpenGL can be had here: " << road.game.error;
    ASSERT_NO_FATAL_FAILURE(Splash(road));
    ASSERT_NO_FATAL_FAILURE(JoinAndLogIn(road));
    ASSERT_NO_FATAL_FAILURE(BuildTheTeam(road));
    ASSERT_NO_FATAL_FAILURE(ToTheRollout(road));
    ASSERT_NO_FATAL_FAILURE(RaceToTheFinish(road));
    ASSERT_NO_FATAL_FAILURE(AfterTheRace(road));
}

}  // namespace
