// The High Ridge races in the booted game: each loads its map and route, lines its riders up
// for the roll-out behind the start and puts its finish line at the route's end.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "BootedRaceFixture.h"
#include "Scripts/Content/PlayerData.h"
#include "Scripts/Content/Race.h"
#include "Scripts/Routes/SplineMaker.h"
#include "WorldFixture.h"
#include "engine/UI/UI.h"
#include "support/FrameWait.h"
#include "support/TestMapRecords.h"

using Engine::Vector3;

namespace {

class HighRidgeRace : public BootedRaceFixture {
protected:
    float RolloutAlpha() { return MenuAlpha("GameUI/Rollout"); }
};

// How far the named road furniture stands from a point, or a large figure without it.
float Away(Engine::Runtime& runtime, const char* name, const Vector3& point) {
    Engine::Handle<Engine::GameObject> object = runtime.Find(name);
    return object ? Vector3::Distance(object->transform.Position(), point) : 1e9f;
}

}  // namespace

TEST_F(HighRidgeRace, EachRaceLoadsAndLinesUpForTheRollOut) {
    struct Case {
        const char* raceId;
        const char* routeId;
    };
    for (const Case& c : {Case{"HighRidge-Classic", "HighRidge-Flat"},
                          Case{"HighRidge-SummitFinish", "HighRidge-Summit"}}) {
        SCOPED_TRACE(c.raceId);
        std::shared_ptr<Kelm::Race> race = store->races.Get(c.raceId);
        ASSERT_TRUE(race);
        EXPECT_EQ(race->mapId, "HighRidge");
        EXPECT_EQ(race->routeId, c.routeId);
        auto map = store->maps.Get("HighRidge");
        ASSERT_TRUE(map);
        std::shared_ptr<Kelm::Route> route = map->routes.Get(c.routeId);
        ASSERT_TRUE(route);

        auto session = world->StartRacing(race, entrants[0], entrants, 36000, Kelm::Weather::Clear,
                                          0, 0, 0.8f, 0, 100 / World::WorldMeterFactor);
        ASSERT_TRUE(session);
        ASSERT_TRUE(RunFramesUntil(
            runtime, [&] { return session->loaded && !world->SceneLoading; }, 5000));
        EXPECT_TRUE(runtime.Scenes().GetSceneByName("HighRidge"));
        EXPECT_EQ(session->route, route);

        // Every rider waits on the grid with the roll-out screen up.
        ASSERT_EQ(session->players.size(), entrants.size());
        for (const Engine::Handle<Player>& player : session->players) {
            EXPECT_TRUE(player->LinedUp);
            EXPECT_FALSE(player->riderAI->StartedRiding());
        }
        EXPECT_GT(RolloutAlpha(), 0.0f);

        // The ride's spline leads in over the valley road behind the start line, whole road
        // points of it (20 units apart) up to the run-in.
        const float ridden = SplineMaker::GetSplineLength(*session->spline);
        EXPECT_GE(ridden, route->length + session->runinLength - 1.0f);
        EXPECT_LT(ridden, route->length + session->runinLength + 20.0f);
        // The finish stands at the route's end: on the summit route, the top of the climb.
        EXPECT_LT(Away(runtime, "RF_FinishLine", route->vectorPath.back()), 2.0f);

        world->QuitGame();
        ASSERT_TRUE(RunFramesUntil(
            runtime, [&] { return !world->Unloading(); }, 5000));
    }
}
