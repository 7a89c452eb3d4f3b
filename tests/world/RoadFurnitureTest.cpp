/*
 * Builds race sessions on a test road and checks what the world puts along it: barriers, distance
 * boards, start and finish lines, the time trial ramp and tent, the team car, motorbikes and the
 * helicopter. The fixture loads the scenes and the route; Race() then creates a session with its
 * spline and makes it the world's current one, which has to come before AddRoadFurniture, AddCars
 * or AddMotos, as these take no session. Tests find the results by object name, component type or
 * session field and compare them with points that SplineMaker gives for a distance. Distances are
 * in world units of 1.5 metres.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "Scripts/Content/Map.h"
#include "Scripts/Content/PlayerData.h"
#include "Scripts/Content/Race.h"
#include "Scripts/Content/Rider.h"
#include "Scripts/Content/Route.h"
#include "Scripts/Content/Team.h"
#include "Scripts/Core/Vendor.h"
#include "Scripts/Presentation/CameraManager.h"
#include "Scripts/Presentation/Car.h"
#include "Scripts/Presentation/HelicopterTV.h"
#include "Scripts/Presentation/Moto.h"
#include "Scripts/Riders/RiderAI.h"
#include "Scripts/Riders/RiderController.h"
#include "Scripts/Routes/DistSign.h"
#include "Scripts/Routes/GameSpline.h"
#include "Scripts/Routes/RoadSideBarrier.h"
#include "Scripts/Routes/SplineMaker.h"
#include "Scripts/World/Player.h"
#include "Scripts/World/World.h"
#include "engine/Engine.h"
#include "engine/Render/Camera.h"
#include "engine/Services/ContentIndex.h"
#include "engine/Services/Json.h"
#include "support/FrameWait.h"

using Engine::Handle;
using Engine::Vector3;

namespace {

// The test map's road "MainRoad" runs along +x at z = 0 with control points every 20 units
// and a road width of 6; the short route rides it from x = 100 to x = 900 (800.76 units,
// 1.2 km), with a sprint point at 400.38 and no mountain point of its own.
struct RoadFurniture : ::testing::Test {
    // Each test gets its own runtime, so the road widths that some tests set to zero and the
    // cameras they register are gone in the next one.
    Engine::Runtime runtime;
    // This pointer and the store are borrowed singletons, filled in SetUp once the scenes are
    // loaded.
    World* world = nullptr;
    Vendor* store = nullptr;
    // SetUp gives the map no more than its id; the test of a loaded race reads the full record
    // into it.
    std::shared_ptr<Kelm::Map> map = std::make_shared<Kelm::Map>();
    std::shared_ptr<Kelm::Route> shortRoute = std::make_shared<Kelm::Route>();

    void SetUp() override {
        runtime.Scenes().IndexContentFolder(Engine::ContentIndex::DefaultRoot());
        ASSERT_TRUE(runtime.Scenes().LoadScene("Game"));
        ASSERT_TRUE(runtime.Scenes().LoadScene("RidersParadise"));
        ASSERT_TRUE(runtime.Scenes().SetActiveScene("RidersParadise"));
        // One frame runs with both scenes loaded before the singletons are fetched below.
        runtime.Step();
        world = World::Instance();
        store = Vendor::Instance();
        ASSERT_NE(world, nullptr);
        ASSERT_NE(CameraManager::Instance(), nullptr);
        world->LoadRouteSplines();
        const auto& content = Engine::ContentIndex::Instance();
        ASSERT_TRUE(
            Engine::Json::FromText(
                content.ReadText("records/routes", "RidersParadise-Short").Value(), *shortRoute)
                .Ok());
        map->id = "RidersParadise";
    }

    void TearDown() override {
        // Both pointers can hold the same session, so both have to be cleared to let it go. This
        // happens while the runtime still exists, as the fixture's members are destroyed after
        // TearDown.
        world->session.reset();
        world->racingSession.reset();
    }

    // Out along the short route and back again: 1601.5 units, 2.4 km.
    std::shared_ptr<Kelm::Route> LongRoute() const {
        auto route = std::make_shared<Kelm::Route>(*shortRoute);
        // The way back starts one point before the end, so the turning point is not in the path
        // twice: A B C becomes A B C B A.
        std::vector<Vector3> back(shortRoute->vectorPath.rbegin() + 1,
                                  shortRoute->vectorPath.rend());
        route->vectorPath.insert(route->vectorPath.end(), back.begin(), back.end());
        // The copied waypoints belong to the one-way ride, so the longer path starts with none.
        route->waypoints.clear();
        return route;
    }

    static std::shared_ptr<Kelm::Race> OneDay(Kelm::RaceFormat format = Kelm::RaceFormat::Road) {
        auto race = std::make_shared<Kelm::Race>();
        race->id = "oneday";
        race->type = Kelm::RaceTypes::OneDayRace;
        race->format = format;
        return race;
    }

    // A stage of a stage race in the store whose sprint and mountain classifications are on
    // or off as asked.
    std::shared_ptr<Kelm::Race> Stage(bool sprint, bool mountains) {
        // The stage names its parent by id alone, so the parent has to be in the store before the
        // furniture can look up which classifications are on.
        auto parent = std::make_shared<Kelm::Race>();
        parent->id = "tour";
        parent->type = Kelm::RaceTypes::StageRace;
        parent->competitions = {{"General Classification", Engine::Color::white, true},
                                {"Sprint Classification", Engine::Color::white, sprint},
                                {"Mountains Classification", Engine::Color::white, mountains},
                                {"Youth Classification", Engine::Color::white, true}};
        store->races.Set(parent->id, parent);
        auto stage = std::make_shared<Kelm::Race>();
        stage->id = "tour-1";
        stage->type = Kelm::RaceTypes::Stage;
        stage->parentRaceId = parent->id;
        return stage;
    }

    // A race session with its route spline, as the session load leaves it before the furniture.
    std::shared_ptr<Kelm::SessionRacing> Race(
        std::shared_ptr<Kelm::Route> route, std::shared_ptr<Kelm::Race> race, float runin,
        Kelm::Discipline discipline = Kelm::Discipline::Road) {
        // The rider list is empty: these tests place furniture and vehicles without loading any
        // entrants.
        auto racing = std::make_shared<Kelm::SessionRacing>(
            map, route, discipline, std::vector<std::shared_ptr<Kelm::Rider>>{}, 0,
            Kelm::Weather::Clear, std::move(race));
        racing->runinLength = runin;
        // The world holds the session both as the general and as the racing one, and a test that
        // ends the ride early must reset both.
        world->session = racing;
        world->racingSession = racing;
        // The loop count comes from the session, so the session has to exist before its spline is
        // made.
        racing->spline = world->CreateSpline(*route, runin, racing->Loops());
        racing->followSpline = racing->spline;
        return racing;
    }

    // Game seconds in frames of the longest frame time the engine allows (1/3 s).
    void RunSeconds(int seconds) {
        // Three frames make one second, so RunSeconds(4) runs 12 frames. A single long step would
        // not do, because the engine caps the frame time.
        for (int i = 0; i < seconds * 3; ++i)
            runtime.Step(1.0f / 3.0f);
    }

    template <typename T>
    std::vector<Handle<T>> All() const {
        return runtime.FindObjectsOfType<T>();
    }
};

// Position of an object in the frame of the route spline at a distance (x right, z forward).
Vector3 LocalToSpline(const GameSpline& spline, float distance, const Vector3& world) {
    // Subtracting the spline point and undoing the spline's rotation makes the result independent
    // of where the road is and how it turns. On a road along +x, an object 2.3 units towards -z
    // comes out as x = +2.3, on the right.
    return Engine::Quaternion::Inverse(SplineMaker::RotationAtDistance(spline, distance)) *
           (world - SplineMaker::PositionAtDistance(spline, distance));
}

void ExpectNear(const Vector3& actual, const Vector3& expected, float tolerance = 1e-3f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

}  // namespace

namespace {

// In units this is 66.67. Counted back from the route's start at x = 100 it would end at x = 33.3,
// between two control points, and the spline begins at the one behind, x = 20.
constexpr float Runin = 100.0f / World::WorldMeterFactor;  // the default run-in of 100 m

struct Expected {
    float distance;
    float side;  // +1 right, -1 left
    // BarrierAt does not look at this number; the caller compares it with the barrier that was
    // found, so searches for a missing barrier can pass 0.
    int barrierIndex;
};

// The barrier standing at the road edge on that side of the spline at the distance.
const RoadSideBarrier* BarrierAt(const std::vector<Handle<RoadSideBarrier>>& barriers,
                                 const GameSpline& spline, const Expected& expected) {
    for (const auto& barrier : barriers) {
        const Vector3 local =
            LocalToSpline(spline, expected.distance, barrier->gameObject->transform.Position());
        // The whole vector has to match, height and forward offset included. Neighbouring pairs
        // are at least 1.666 units apart, so the tolerance of 0.001 cannot pick the wrong pair,
        // and a barrier with a wrong side offset counts as missing.
        if ((local - Vector3{2.3f * expected.side, 0.0f, 0.0f}).Magnitude() < 1e-3f)
            return barrier.Get();
    }
    // Null is a normal answer here: several tests use it to show that a place is empty.
    return nullptr;
}

}  // namespace

TEST_F(RoadFurniture, BarriersLineTheStartAndTheFinishFacingTheRoad) {
    auto racing = Race(LongRoute(), OneDay(), Runin);
    const GameSpline& spline = *racing->spline;
    const float length = SplineMaker::GetSplineLength(spline);
    // Start barriers are expected on long routes only, so this makes sure that the doubled route
    // is over 2 km before the counts below rely on it.
    ASSERT_GT(length * World::WorldMeterFactor, 2000.0f);
    world->AddRoadFurniture();

    const auto barriers = All<RoadSideBarrier>();
    // That is 72 pairs at the start and 131 before the finish, two barriers each, 406 in all.
    EXPECT_EQ(barriers.size(), 2u * (72 + 131));
    // Six pairs in a row share an index. Start pair n stands at n * 1.8, so 10.8 is pair 6 with
    // index 1 and 127.8 is pair 71 with index 71 / 6 = 11. End pairs count from 1 backwards from
    // the finish: pair 6 still has index 0, pair 7 has index 1, and pair 131 has index 130 / 6 =
    // 21.
    const std::vector<Expected> cases = {
        {0.0f, 1, 0},
        {0.0f, -1, 0},
        {1.8f, 1, 0},
        {10.8f, -1, 1},
        {127.8f, 1, 11},
        {127.8f, -1, 11},
        {length - 1.666f, 1, 0},
        {length - 1.666f, -1, 0},
        {length - 6 * 1.666f, 1, 0},
        {length - 7 * 1.666f, -1, 1},
        {length - 131 * 1.666f, 1, 21},
        {length - 131 * 1.666f, -1, 21},
    };
    for (const Expected& c : cases) {
        SCOPED_TRACE(testing::Message() << "distance " << c.distance << " side " << c.side);
        const RoadSideBarrier* barrier = BarrierAt(barriers, spline, c);
        ASSERT_NE(barrier, nullptr);
        EXPECT_EQ(barrier->barrierIndex, c.barrierIndex);
        // It faces across the road, towards the centre line.
        const Vector3 facing =
            Engine::Quaternion::Inverse(SplineMaker::RotationAtDistance(spline, c.distance)) *
            barrier->gameObject->transform.Forward();
        // In the spline's frame the right-hand barrier at x = +2.3 must look along -x and the
        // left-hand one along +x, so both look inwards.
        ExpectNear(facing, {-c.side, 0.0f, 0.0f});
    }
    EXPECT_EQ(BarrierAt(barriers, spline, {129.6f, 1, 0}), nullptr);  // 72 pairs only
    // Pair 131 is the one farthest from the finish, so the next place back is empty.
    EXPECT_EQ(BarrierAt(barriers, spline, {length - 132 * 1.666f, 1, 0}), nullptr);

    // The road runs along +x, so its right edge is towards -z: the first pair stands at
    // 2.3 units from the centre line (half the road width of 6, less 0.7).
    const Vector3 start = SplineMaker::PositionAtDistance(spline, 0.0f);
    EXPECT_NEAR(start.z, 0.0f, 1e-3f);
    const Vector3 right =
        BarrierAt(barriers, spline, {0.0f, 1, 0})->gameObject->transform.Position();
    EXPECT_NEAR(right.z, -2.3f, 0.05f);
    EXPECT_NEAR(right.x, start.x, 0.05f);
}

TEST_F(RoadFurniture, AStartPairWithoutARoadWidthIsLeftOutAndTheOthersKeepTheirPlaces) {
    auto racing = Race(LongRoute(), OneDay(), Runin);
    const GameSpline& spline = *racing->spline;
    // The pair numbers below depend on the spline starting at x = 20: start pair n then stands
    // near x = 20 + n * 1.8.
    ASSERT_NEAR(SplineMaker::PositionAtDistance(spline, 0.0f).x, 20.0f, 1e-3f);
    // The segment of the main road from x = 40 to x = 60 loses its width: the start pairs
    // at 21.6 ... 39.6 (pairs 12 to 22) stand there.
    Handle<GameSpline> road = world->GetRouteSpline("MainRoad");
    ASSERT_TRUE(road);
    // Control points are 20 units apart from x = 0, so index 2 is x = 40. The width is taken away
    // after the route spline was made and still counts, so placement depends on the main road's
    // own control points.
    road->ControlPoint(2)->RoadWidth = 0.0f;
    Engine::LogCapture log;
    world->AddRoadFurniture();

    const auto barriers = All<RoadSideBarrier>();
    // The 11 lost pairs are not made up for further along: 72 - 11 + 131 = 192 pairs, or 384
    // barriers.
    EXPECT_EQ(barriers.size(), 2u * (72 - 11 + 131));
    EXPECT_EQ(log.Count(Engine::LogLevel::Error), 0);  // start barriers fail silently
    // These are the pairs on either side of both edges of the gap: 11 stands near x = 39.8 and 12
    // near 41.6, 22 near 59.6 and 23 near 61.4.
    for (int pair : {11, 12, 22, 23}) {
        SCOPED_TRACE(pair);
        const bool missing = pair >= 12 && pair <= 22;
        const RoadSideBarrier* barrier =
            BarrierAt(barriers, spline, {static_cast<float>(pair) * 1.8f, 1, pair / 6});
        // A pair that remains keeps the index of its own place, so pair 23 has index 3 although 11
        // pairs before it are missing.
        EXPECT_EQ(barrier == nullptr, missing);
        if (barrier != nullptr)
            EXPECT_EQ(barrier->barrierIndex, pair / 6);
    }
}

TEST_F(RoadFurniture, AnEndPairWithoutARoadWidthIsLoggedAndTheNextStepsBack) {
    auto racing = Race(shortRoute, OneDay(), Runin);
    const GameSpline& spline = *racing->spline;
    const float length = SplineMaker::GetSplineLength(spline);
    // The route ends at x = 900; the segment from 880 to 900 holds the first 12 end pairs.
    Handle<GameSpline> road = world->GetRouteSpline("MainRoad");
    // Index 44 is x = 880, the start of the last segment before the finish at x = 900.
    road->ControlPoint(44)->RoadWidth = 0.0f;
    Engine::LogCapture log;
    world->AddRoadFurniture();

    const auto barriers = All<RoadSideBarrier>();
    // Pair 12 stands 12 * 1.666 = 19.992 units before the finish, almost exactly on the control
    // point at x = 880, so it may fall on either side of the gap's edge. That is why 11 and 12
    // failures are both accepted and the barrier count below is worked out from the logged number.
    const int failed = log.Count(Engine::LogLevel::Error, "End barrier pair");
    EXPECT_GE(failed, 11);
    EXPECT_LE(failed, 12);
    EXPECT_TRUE(log.Contains("There needs to be a road width reference on the closest cp"));
    EXPECT_EQ(barriers.size(), 2u * (131 - failed));
    // No start barriers on a route of 1.3 km; the pairs beyond the gap keep their places.
    EXPECT_LT(length * World::WorldMeterFactor, 2000.0f);
    EXPECT_EQ(BarrierAt(barriers, spline, {0.0f, 1, 0}), nullptr);
    EXPECT_EQ(BarrierAt(barriers, spline, {length - 1.666f, 1, 0}), nullptr);
    // The farthest pair is still at its full distance with index 21, which shows that a failed
    // pair uses up its place and its number instead of moving the rest up.
    const RoadSideBarrier* last = BarrierAt(barriers, spline, {length - 131 * 1.666f, -1, 21});
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->barrierIndex, 21);
    // The 10 m boards stand in the same gap: that pair is logged and left out.
    EXPECT_TRUE(log.Contains("The 10 m boards were not placed"));
    // The 10 m boards belong 6.67 units before the finish, inside the gap; the other four
    // distances keep their two boards each.
    EXPECT_EQ(All<DistSign>().size(), 8u);
}

TEST_F(RoadFurniture, DistanceBoardsStandBesideTheRoadBeforeTheFinish) {
    auto racing = Race(shortRoute, OneDay(), Runin);
    const GameSpline& spline = *racing->spline;
    const float length = SplineMaker::GetSplineLength(spline);
    world->AddRoadFurniture();

    const auto boards = All<DistSign>();
    ASSERT_EQ(boards.size(), 10u);
    for (int metres : {500, 250, 100, 50, 10}) {
        SCOPED_TRACE(metres);
        // Metres become units by dividing by 1.5, so the 500 m boards belong 333.3 units before
        // the end of the spline.
        const float distance = length - static_cast<float>(metres) / 1.5f;
        int found = 0;
        for (const auto& board : boards) {
            if (board->distance != metres)
                continue;
            ++found;
            const Vector3 local =
                LocalToSpline(spline, distance, board->gameObject->transform.Position());
            // The sign of x is ignored because one board of the pair stands left and the other
            // right. Both stand 0.9 units further along the road than the computed distance.
            EXPECT_NEAR(std::fabs(local.x), 3.0f, 1e-3f);  // half the road width, either side
            EXPECT_NEAR(local.y, 0.0f, 1e-3f);
            EXPECT_NEAR(local.z, 0.9f, 1e-3f);
            // Unlike the barriers, the boards on both sides point along the road.
            ExpectNear(board->gameObject->transform.Forward(),
                       SplineMaker::RotationAtDistance(spline, distance) * Vector3::forward);
        }
        EXPECT_EQ(found, 2);
    }
    // One camera of each pair is registered, not active.
    int boardCameras = 0;
    // Only one of the two boards at each distance adds its camera to the manager, so ten boards
    // give five entries. The root check ties each camera to a board and not to some other object
    // with the same camera name.
    for (const auto& camera : CameraManager::Instance()->Cameras()) {
        if (camera->gameObject->name == "DistCamFinish (AC)") {
            ++boardCameras;
            EXPECT_TRUE(camera->gameObject->transform.Root().gameObject->GetComponent<DistSign>());
        }
    }
    EXPECT_EQ(boardCameras, 5);
    EXPECT_TRUE(CameraManager::Instance()->OnPlayerCamera()) << "none of them goes on air";

    // The boards write their distance on both faces once they run.
    runtime.Step();
    const Handle<DistSign> board = boards.front();
    EXPECT_EQ(board->labelFront->text, std::to_string(board->distance) + " m");
    EXPECT_EQ(board->labelRear->text, std::to_string(board->distance) + " m");
}

TEST_F(RoadFurniture, ASplineOf200UnitsHasNoBoardFor500Metres) {
    auto route = std::make_shared<Kelm::Route>(*shortRoute);
    // Eleven points 20 units apart span 200 units. The 500 m boards would need 333.3 units and are
    // left out, while 250 m needs 166.7 and still fits. No run-in is added, as it would lengthen
    // the spline.
    route->vectorPath.resize(11);  // x = 100 ... 300
    auto racing = Race(route, OneDay(), 0.0f);
    const float length = SplineMaker::GetSplineLength(*racing->spline);
    ASSERT_NEAR(length, 200.0f, 1.0f);
    world->AddRoadFurniture();
    std::vector<int> distances;
    for (const auto& board : All<DistSign>())
        distances.push_back(board->distance);
    // The order in which the runtime returns boards does not matter, so the distances are sorted
    // before they are compared.
    std::sort(distances.begin(), distances.end());
    EXPECT_EQ(distances, (std::vector<int>{10, 10, 50, 50, 100, 100, 250, 250}));
}

TEST_F(RoadFurniture, RoadRaceLinesAtTheirDistances) {
    struct Case {
        const char* name;
        bool stage, sprint, mountains;
        bool sprintLine, komLine;
    };
    // The sprint and mountain lines need both a point on the route and a stage whose parent race
    // has that classification on. The one-day race has no parent, so it gets neither, although the
    // route has both points.
    const Case cases[] = {
        {"one-day race", false, false, false, false, false},
        {"stage with both classifications", true, true, true, true, true},
        {"stage without a sprint classification", true, false, true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case adds its mountain point to a copy; on the shared route the points would pile
        // up from case to case.
        auto route = std::make_shared<Kelm::Route>(*shortRoute);
        route->AddWaypoint(Kelm::WaypointType::KOM, 0.75f, 600.0f);
        auto racing = Race(route, c.stage ? Stage(c.sprint, c.mountains) : OneDay(), Runin);
        const GameSpline& spline = *racing->spline;
        world->AddRoadFurniture();

        Handle<Engine::GameObject> start = runtime.Find("RF_StartLine");
        ASSERT_TRUE(start);
        EXPECT_TRUE(racing->startLine == start);
        // In a road race the line stands 2 units past the end of the run-in, at 68.67 on the
        // spline, while a time trial ramp stands exactly at the end of it.
        ExpectNear(start->transform.Position(), SplineMaker::PositionAtDistance(spline, Runin + 2));
        ExpectNear(start->transform.Forward(),
                   SplineMaker::RotationAtDistance(spline, Runin + 2) * Vector3::forward);
        // The finish line stands on the route's last point, (900, -2.794, 0).
        Handle<Engine::GameObject> finish = runtime.Find("RF_FinishLine");
        ASSERT_TRUE(finish);
        EXPECT_TRUE(racing->finishLine == finish);
        ExpectNear(finish->transform.Position(), {900.0f, -2.794f, 0.0f});
        EXPECT_TRUE(finish->transform.Find("A/Camera"));

        Handle<Engine::GameObject> sprint = runtime.Find("RF_SprintPoint");
        EXPECT_EQ(static_cast<bool>(sprint), c.sprintLine);
        EXPECT_EQ(static_cast<bool>(racing->sprintLine), c.sprintLine);
        if (sprint) {
            ExpectNear(sprint->transform.Position(),
                       SplineMaker::PositionAtDistance(spline, Runin + 400.38f));
            ASSERT_TRUE(racing->sprintLineCp);
            EXPECT_TRUE(racing->sprintLineCp->Spline() == racing->spline);
            // The session keeps a control point near the line, not the line itself. With points 20
            // units apart it can be up to one spacing away, and the limit leaves half a unit more
            // for height and curve.
            EXPECT_LT((racing->sprintLineCp->ThreadSafePosition() - sprint->transform.Position())
                          .Magnitude(),
                      20.5f);
        }
        Handle<Engine::GameObject> kom = runtime.Find("RF_KOMLine");
        EXPECT_EQ(static_cast<bool>(kom), c.komLine);
        if (kom) {
            ExpectNear(kom->transform.Position(),
                       SplineMaker::PositionAtDistance(spline, Runin + 600.0f));
            EXPECT_TRUE(racing->komLineCp);
        }
        // The runtime is shared by all cases and Find goes by name, so the lines are removed at
        // once; otherwise the next case could find those of the one before.
        for (const char* name : {"RF_StartLine", "RF_FinishLine", "RF_SprintPoint", "RF_KOMLine"}) {
            if (auto object = runtime.Find(name))
                runtime.DestroyImmediate(*object);
        }
    }
}

TEST_F(RoadFurniture, ACircuitHasBoardsAndAFinishButNoBarriersOrStartLine) {
    // The long route is over 2 km, enough for start barriers, so their absence here comes from the
    // circuit and not from the length.
    auto route = LongRoute();
    route->circuit = true;
    auto race = OneDay();
    race->laps = 2;
    auto racing = Race(route, race, Runin);
    world->AddRoadFurniture();
    EXPECT_TRUE(All<RoadSideBarrier>().empty());
    EXPECT_FALSE(runtime.Find("RF_StartLine"));
    EXPECT_FALSE(racing->startLine);
    EXPECT_EQ(All<DistSign>().size(), 10u);
    EXPECT_TRUE(runtime.Find("RF_FinishLine"));
}

TEST_F(RoadFurniture, TimeTrialRampAndTentBeforeIt) {
    struct Case {
        const char* name;
        Kelm::RaceFormat format;
        bool online;
        float platformWidth;
        bool tent;
    };
    // The format decides the platform width, 2.5 for one rider and 6 for a team. Being online
    // takes away the tent but leaves the ramp.
    const Case cases[] = {
        {"individual", Kelm::RaceFormat::IndividualTimeTrial, false, 2.5f, true},
        {"team", Kelm::RaceFormat::TeamTimeTrial, false, 6.0f, true},
        {"online", Kelm::RaceFormat::IndividualTimeTrial, true, 2.5f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto racing = Race(shortRoute, OneDay(c.format), Runin, Kelm::Discipline::TimeTrial);
        racing->online = c.online;
        const GameSpline& spline = *racing->spline;
        world->AddRoadFurniture();

        Handle<Engine::GameObject> ramp = runtime.Find("RF_StartLine");
        ASSERT_TRUE(ramp);
        EXPECT_TRUE(racing->startLine == ramp);
        // The ramp stands at the very end of the run-in, 66.67 units along the spline.
        ExpectNear(ramp->transform.Position(), SplineMaker::PositionAtDistance(spline, Runin));
        ASSERT_TRUE(ramp->transform.Find("StartRampCamera"));
        EXPECT_NEAR(ramp->transform.Find("Platform")->LocalScale().x, c.platformWidth, 1e-4f);

        Handle<Engine::GameObject> tent = runtime.Find("RF_StartTent");
        EXPECT_EQ(static_cast<bool>(tent), c.tent);
        if (tent) {
            // 20 units before the ramp, 1 up, turned to face the ramp along the road (+x).
            const float at = Runin - 20.0f;
            ExpectNear(tent->transform.Position(),
                       SplineMaker::PositionAtDistance(spline, at) +
                           SplineMaker::RotationAtDistance(spline, at) * Vector3::up);
            const Vector3 forward = tent->transform.Forward();
            const Vector3 toRamp = ramp->transform.Position() - tent->transform.Position();
            // Only the heading is compared. The tent stands one unit above the road, so the full
            // direction to the ramp has a vertical part that its own facing need not share.
            EXPECT_NEAR(std::atan2(forward.x, forward.z), std::atan2(toRamp.x, toRamp.z), 1e-3f);
            EXPECT_GT(forward.x, 0.99f);
        }
        for (const char* name : {"RF_StartLine", "RF_StartTent", "RF_FinishLine"}) {
            if (auto object = runtime.Find(name))
                runtime.DestroyImmediate(*object);
        }
    }
}

TEST_F(RoadFurniture, ATentBeforeTheSplineStartStandsOnTheNearestRoadPoint) {
    // Without a run-in the route starts at x = 100; 20 units back lies the main road's
    // control point at x = 80 (index 4), whose outgoing handle points along the road.
    auto racing = Race(shortRoute, OneDay(Kelm::RaceFormat::IndividualTimeTrial), 0.0f,
                       Kelm::Discipline::TimeTrial);
    // With the spline starting at x = 100, the tent's distance of 0 - 20 is negative and has no
    // point on the spline, so the place has to come from the main road.
    ASSERT_NEAR(SplineMaker::PositionAtDistance(*racing->spline, 0.0f).x, 100.0f, 1e-3f);
    world->AddRoadFurniture();
    Handle<Engine::GameObject> tent = runtime.Find("RF_StartTent");
    ASSERT_TRUE(tent);
    const GameSpline& road = *world->GetRouteSpline("MainRoad");
    const Vector3 handle = road.GetSpline().HandleOutPosition(4);
    EXPECT_GT(handle.x, 80.0f);
    EXPECT_LT(handle.x, 90.0f);
    // The position is the control point's outgoing handle, a little past x = 80, but the rotation
    // and the upward unit are taken at the control point itself.
    const Engine::Quaternion facing =
        SplineMaker::RotationAtDistance(road, road.GetSpline().ControlPointDistance(4));
    ExpectNear(tent->transform.Position(), handle + facing * Vector3::up);
}

TEST_F(RoadFurniture, PlacementErrors) {
    auto racing = Race(shortRoute, OneDay(), Runin);
    try {
        // The distance is refused before anything is created. If no exception comes, FAIL ends the
        // test at the next line.
        World::PlaceSideObjectAtDistance("DistSign", *racing->spline, -0.5f, 1, 0, false);
        FAIL() << "a negative distance was placed";
    } catch (const World::RoadFurnitureError& e) {
        EXPECT_STREQ(e.what(), "Can only have positive distance for road objects");
    }
    world->GetRouteSpline("MainRoad")->ControlPoint(10)->RoadWidth = 0.0f;  // x = 200 ... 220
    // The point at x = 210 lies in the middle of the segment that has just lost its width, and it
    // is turned into a distance on the route spline, since placement takes distances only.
    const float at = SplineMaker::GetClosestDistanceOnSpline({210.0f, 9.8f, 0.0f}, *racing->spline);
    try {
        World::PlaceSideObjectAtDistance("DistSign", *racing->spline, at, 1, 0, false);
        FAIL() << "placed without a road width";
    } catch (const World::RoadFurnitureError& e) {
        // A result of 0 from rfind with start position 0 means that the message begins with this
        // text. What follows varies, and the check below asks only that the road is named there.
        EXPECT_EQ(std::string(e.what()).rfind("There needs to be a road width reference on the "
                                              "closest cp ",
                                              0),
                  0u);
        EXPECT_NE(std::string(e.what()).find("MainRoad"), std::string::npos);
    }
    // An unknown template name gives the same exception type as a bad distance or a missing width,
    // so one handler covers them all.
    EXPECT_THROW(
        World::PlaceRoadFurnitureAtDistance("NoSuchFurniture", *racing->spline, 10, Vector3::zero),
        World::RoadFurnitureError);
    EXPECT_TRUE(All<DistSign>().empty());  // nothing half-placed
}

TEST_F(RoadFurniture, TheTeamCarStartsEightUnitsPastTheRunIn) {
    struct Case {
        const char* name;
        bool ownRider;
        const char* objectName;
    };
    const Case cases[] = {{"with a rider", true, "Car0Front"},
                          {"followed as the team car", false, "MyPlayer"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto racing = Race(shortRoute, OneDay(), Runin);
        // Without a rider of one's own the car takes the player's place: it is named "MyPlayer"
        // and becomes the session's myPlayerGob. With a rider it is an ordinary front car.
        if (c.ownRider)
            racing->rider = std::make_shared<Kelm::Rider>();
        const GameSpline& spline = *racing->spline;
        world->AddCars();

        ASSERT_EQ(racing->cars.size(), 1u);
        const Car& car = *racing->cars.front();
        EXPECT_EQ(car.gameObject->name, c.objectName);
        EXPECT_EQ(racing->myPlayerGob.Get() == car.gameObject, !c.ownRider);
        const float at = Runin + 8.0f;
        ExpectNear(car.gameObject->transform.Position(),
                   SplineMaker::PositionAtDistance(spline, at));
        // The car is spawned with the inverse of the spline's rotation, so comparing it with the
        // plain rotation would fail on a road along +x.
        EXPECT_NEAR(Engine::Quaternion::Angle(
                        car.gameObject->transform.Rotation(),
                        Engine::Quaternion::Inverse(SplineMaker::RotationAtDistance(spline, at))),
                    0.0f, 0.01f);
        EXPECT_EQ(car.startDistanceOnSpline, at);
        EXPECT_EQ(car.CarNumber, 0);
        EXPECT_EQ(car.tagBunch, 0);
        EXPECT_TRUE(car.frontCar);
        EXPECT_TRUE(car.StartedOff);
        ExpectNear(car.roadOffset, Vector3::zero);
        // Removed so that the next case starts without a car in the scene; its session is a new
        // one with an empty list.
        runtime.DestroyImmediate(*car.gameObject);
    }
}

TEST_F(RoadFurniture, FrontMotorbikesAheadOfTheRunInWithTheirCameras) {
    auto racing = Race(shortRoute, OneDay(), Runin);
    const GameSpline& spline = *racing->spline;
    world->AddMotos();

    ASSERT_EQ(racing->motos.size(), 3u);
    // With the run-in of 66.67 the three start at 96.67, 108.67 and 120.67, 12 units apart, on
    // alternating sides of the road, and the ones further ahead have a lower chance of being
    // shown.
    const float ahead[] = {30.0f, 42.0f, 54.0f};
    const float chance[] = {0.5f, 0.3f, 0.15f};
    const float side[] = {2.6f, -2.6f, 2.6f};
    for (int n = 0; n < 3; ++n) {
        SCOPED_TRACE(n);
        const Moto& moto = *racing->motos[static_cast<std::size_t>(n)];
        const float at = Runin + ahead[n];
        EXPECT_EQ(moto.gameObject->name, "Moto" + std::to_string(n) + "Front");
        EXPECT_EQ(moto.MotoNumber, n);
        EXPECT_EQ(moto.tagBunch, n);
        EXPECT_TRUE(moto.frontMoto);
        EXPECT_TRUE(moto.StartedOff);
        EXPECT_FLOAT_EQ(moto.startDistanceOnSpline, at);
        EXPECT_FLOAT_EQ(moto.tvChance, chance[n]);
        ExpectNear(moto.roadOffset, {side[n], 0.0f, 0.0f});
        // Spawned facing against the spline's heading, then moved sideways in its own axes.
        const Engine::Quaternion facing =
            Engine::Quaternion::Inverse(SplineMaker::RotationAtDistance(spline, at));
        ExpectNear(
            moto.gameObject->transform.Position(),
            SplineMaker::PositionAtDistance(spline, at) + facing * Vector3{side[n], 0.0f, 0.0f});
        ASSERT_TRUE(moto.motoCamera);
        EXPECT_EQ(moto.motoCamera->gameObject->name,
                  "Moto " + std::to_string(n + 1) + " Front Camera");
    }
    // Registered besides the player's own camera and the world scene's podium camera.
    std::vector<Handle<Engine::Camera>> cameras = CameraManager::Instance()->Cameras();
    // The two cameras that come with the scenes are dropped from the local copy; the manager's own
    // list is left as it is.
    std::erase_if(cameras, [](const Handle<Engine::Camera>& camera) {
        return camera->gameObject->name == "Camera" ||
               CameraManager::CamNameMatches(camera->gameObject->name, "PodiumCamera");
    });
    ASSERT_EQ(cameras.size(), 3u);
    EXPECT_TRUE(cameras[0] == racing->motos[0]->motoCamera);
    EXPECT_TRUE(CameraManager::Instance()->OnPlayerCamera()) << "none of them goes on air";
    // Camera names count from 1 and object names from 0, so "Moto2Front" finds "Moto 2 Front
    // Camera", which belongs to the motorbike at index 1.
    EXPECT_TRUE(CameraManager::Instance()->FindCamera("Moto2Front") ==
                racing->motos[1]->motoCamera);
}

TEST_F(RoadFurniture, TheHelicopterHovers50UnitsAboveTheRouteStart) {
    auto racing = Race(shortRoute, OneDay(), Runin);
    world->AddHelicopter(true);
    Handle<Engine::GameObject> helicopter = runtime.Find("HelicopterTV");
    ASSERT_TRUE(helicopter);
    // The run-in starts on the main road's control point at x = 20.
    ExpectNear(helicopter->transform.Position(), {20.0f, 1.329f + 50.0f, 0.0f});
    CameraManager& cameras = *CameraManager::Instance();
    ASSERT_TRUE(cameras.activeCamera);
    // In contrast to the board and motorbike cameras, which are only registered, the helicopter's
    // camera is the active one after this call.
    EXPECT_TRUE(cameras.activeCamera == helicopter->GetComponent<HelicopterTV>()->heliCamera);
    EXPECT_TRUE(cameras.FindCamera("helicopter") == cameras.activeCamera);
}

TEST_F(RoadFurniture, RearMotorbikesJoinTwoMinutesAfterTheRollOut) {
    auto racing = Race(shortRoute, OneDay(), Runin);
    // The furniture comes before the convoy because the finish line camera checked below sits on
    // the finish line object.
    world->AddRoadFurniture();
    auto front = runtime.CreateObject("Front");
    front->AddComponent<RiderAI>();
    front->AddComponent<RiderController>();
    Handle<Player> player = front->AddComponent<Player>();
    // The wait for the rear motorbikes depends on the front rider's roll-out, so the session needs
    // a sorted list with one player in it.
    racing->SetPlayersSorted({player});
    world->AddRaceConvoy(racing);
    ASSERT_EQ(racing->motos.size(), 3u);
    EXPECT_TRUE(runtime.Find("HelicopterTV"));
    // The test raises the session's start callbacks itself, as no real session start takes place
    // here.
    for (const auto& raise : racing->onSessionStarted)
        raise();

    auto rear = [&] {
        // The handle is tested first, so a motorbike that has been destroyed is skipped and not
        // read.
        return std::count_if(racing->motos.begin(), racing->motos.end(),
                             [](const Handle<Moto>& m) { return m && !m->frontMoto; });
    };
    RunSeconds(4);  // past the first 3 s
    ASSERT_TRUE(racing->finishLineCamera);
    EXPECT_EQ(racing->finishLineCamera->gameObject->name, "Finish Line Camera");
    EXPECT_EQ(racing->finishLineCamera->gameObject->transform.Root().gameObject->name,
              "RF_FinishLine");
    // By now 24 seconds have passed with no roll-out. The two minutes must not have begun yet, or
    // the check at 118 seconds below would already find rear motorbikes.
    RunSeconds(20);  // the front rider has not rolled out yet
    EXPECT_EQ(rear(), 0);
    player->riderAI->rolledOut = true;
    // The wait is pinned from both sides: nothing at 118 seconds after the roll-out, all three at
    // 122. The margin of 2 seconds leaves room for the coarse frames.
    RunSeconds(118);
    EXPECT_EQ(rear(), 0);
    RunSeconds(4);
    ASSERT_EQ(rear(), 3);
    const float chance[] = {0.25f, 0.15f, 0.05f};
    for (int n = 0; n < 3; ++n) {
        // Rear motorbikes are appended after the three front ones, so they are at index 3 to 5
        // while their names and cameras count from the beginning again.
        const Moto& moto = *racing->motos[static_cast<std::size_t>(3 + n)];
        EXPECT_EQ(moto.gameObject->name, "Moto" + std::to_string(n) + "Rear");
        // All three wait at the same point, 91.67 units along the spline, and have not started
        // off, unlike the front ones, which are spread out and already started.
        EXPECT_FALSE(moto.StartedOff);
        EXPECT_FLOAT_EQ(moto.startDistanceOnSpline, Runin + 25.0f);
        EXPECT_FLOAT_EQ(moto.tvChance, chance[n]);
        EXPECT_EQ(moto.motoCamera->gameObject->name,
                  "Moto " + std::to_string(n + 1) + " Rear Camera");
    }
}

TEST_F(RoadFurniture, TheStartRampCameraOfATimeTrial) {
    auto racing = Race(shortRoute, OneDay(Kelm::RaceFormat::IndividualTimeTrial), Runin,
                       Kelm::Discipline::TimeTrial);
    world->AddRoadFurniture();
    world->AddRaceConvoy(racing);
    // No frame has run and no start callback has been raised, so this camera is set by
    // AddRaceConvoy itself, from the ramp placed just before.
    ASSERT_TRUE(racing->startLineCamera);
    EXPECT_EQ(racing->startLineCamera->gameObject->name, "Start Line Camera");
    EXPECT_TRUE(CameraManager::Instance()->FindCamera("Start Line Camera") ==
                racing->startLineCamera);
}

TEST_F(RoadFurniture, NothingOutsideARaceOrWithoutARouteSpline) {
    // A race whose spline is missing.
    auto racing = Race(shortRoute, OneDay(), Runin);
    // The session keeps its handle, but the spline behind it is gone, so each Add call below has
    // to notice this and do nothing.
    runtime.DestroyImmediate(*racing->spline->gameObject);
    world->AddRoadFurniture();
    world->AddCars();
    world->AddMotos();
    world->AddHelicopter(true);
    EXPECT_TRUE(racing->cars.empty());
    EXPECT_TRUE(racing->motos.empty());
    EXPECT_FALSE(runtime.Find("HelicopterTV"));

    // A training ride on the same route.
    auto training = std::make_shared<Kelm::SessionTraining>(
        nullptr, map, shortRoute, Kelm::Discipline::Road,
        std::vector<std::shared_ptr<Kelm::Rider>>{}, 0, Kelm::Weather::Clear);
    // The race has to be gone before the training ride becomes current, or the checks could be
    // answered by the old racing session.
    world->racingSession.reset();
    world->session = training;
    world->trainingSession = training;
    // This spline is valid, so the empty results below come from the kind of session and not from
    // a missing spline.
    training->spline = world->CreateSpline(*shortRoute, Runin, 1);
    world->AddRoadFurniture();
    world->AddCars();
    EXPECT_TRUE(training->cars.empty());
    EXPECT_TRUE(All<RoadSideBarrier>().empty());
    EXPECT_TRUE(All<DistSign>().empty());
    EXPECT_TRUE(All<Car>().empty());
    for (const char* name : {"RF_StartLine", "RF_FinishLine", "RF_StartTent"})
        EXPECT_FALSE(runtime.Find(name)) << name;
    // TearDown clears only the general and the racing session, so the training one is released
    // here.
    world->trainingSession.reset();
}

TEST_F(RoadFurniture, ALoadedRaceIsDressedAndATrainingRideIsNot) {
    ASSERT_TRUE(
        Engine::Json::FromText(
            Engine::ContentIndex::Instance().ReadText("records/maps", "RidersParadise").Value(),
            *map)
            .Ok());
    map->id = "RidersParadise";
    shortRoute->id = "RidersParadise-Short";
    // The race names its map and route by id, so the route has to be in the map and the map in the
    // store before the start.
    map->routes.Set(shortRoute->id, shortRoute);
    store->maps.Set(map->id, map);
    store->myPlayerData = std::make_shared<Kelm::PlayerData>();
    auto team = std::make_shared<Kelm::Team>();
    team->id = "career";
    store->teams.Set(team->id, team);
    store->myPlayerData->campaign.teamId = team->id;
    // SetUp has already loaded this scene. It is unloaded first, with two frames for that to
    // finish, so that starting the race has to load it again.
    runtime.Scenes().UnloadSceneAsync("RidersParadise");
    runtime.Step();
    runtime.Step();

    auto race = OneDay();
    race->mapId = map->id;
    race->routeId = shortRoute->id;
    auto rider = std::make_shared<Kelm::Rider>();
    rider->id = "entrant-0001";
    auto racing =
        world->StartRacing(race, nullptr, {rider}, 0, Kelm::Weather::Clear, 0, 0, 1, 0, Runin);
    ASSERT_TRUE(racing);
    // Loading goes on over several frames, and the entrant being counted marks the point from
    // which the furniture is checked; one more frame follows before the lookups.
    ASSERT_TRUE(RunFramesUntil(
        runtime, [&] { return racing->playersTotal == 1; }, 5000));
    runtime.Step();
    EXPECT_TRUE(runtime.Find("RF_StartLine"));
    EXPECT_TRUE(runtime.Find("RF_FinishLine"));
    EXPECT_EQ(All<DistSign>().size(), 10u);
    ASSERT_EQ(racing->cars.size(), 1u);
    // The session has an entrant but no rider of its own, so the player follows the race as the
    // team car.
    EXPECT_TRUE(racing->myPlayerGob.Get() == racing->cars.front()->gameObject);
    EXPECT_TRUE(runtime.Find("HelicopterTV"));
    EXPECT_EQ(racing->motos.size(), 3u);
    EXPECT_FALSE(racing->onSessionStarted.empty());

    world->session.reset();
    world->racingSession.reset();
    // The race's lines are taken away by hand, so that a finish line found later could only come
    // from the training ride.
    for (const auto& object : {runtime.Find("RF_StartLine"), runtime.Find("RF_FinishLine")})
        runtime.DestroyImmediate(*object);
    runtime.Scenes().UnloadSceneAsync("RidersParadise");
    runtime.Step();
    runtime.Step();
    // Same map, route and rider as in the race, so the kind of session is what makes the
    // difference in the checks below.
    auto training = world->StartTraining(nullptr, map, shortRoute, Kelm::Discipline::Road, rider,
                                         {}, 0, Kelm::Weather::Clear, 0, 0);
    ASSERT_TRUE(training);
    ASSERT_TRUE(RunFramesUntil(
        runtime, [&] { return training->playersTotal == 1; }, 5000));
    runtime.Step();
    EXPECT_FALSE(runtime.Find("RF_FinishLine"));
    EXPECT_TRUE(All<RoadSideBarrier>().empty());
    EXPECT_TRUE(All<DistSign>().empty());
    EXPECT_TRUE(All<Car>().empty());
}

TEST_F(RoadFurniture, RearMotorbikesStayAwayWhenTheRideEndsFirst) {
    auto racing = Race(shortRoute, OneDay(), Runin);
    world->AddRoadFurniture();
    auto front = runtime.CreateObject("Front");
    front->AddComponent<RiderController>();
    auto ai = front->AddComponent<RiderAI>();
    // The rider counts as rolled out from the start, so the two-minute wait is already under way
    // when the ride ends.
    ai->rolledOut = true;
    racing->SetPlayersSorted({front->AddComponent<Player>()});
    world->AddRaceConvoy(racing);
    for (const auto& raise : racing->onSessionStarted)
        raise();
    // Ten seconds are enough for the wait to begin and far too short for it to end.
    RunSeconds(10);
    // The ride ends: its riders go with the session.
    runtime.DestroyImmediate(*front);
    world->session.reset();
    world->racingSession.reset();
    // With the world's two pointers cleared, the test's own pointer is the only one left. A count
    // of 2 would mean that the pending wait still holds the session.
    EXPECT_EQ(racing.use_count(), 1);  // the waiting motorbikes do not keep the ride alive
    // Together with the ten seconds before, this is 135 seconds, well past the time at which the
    // rear motorbikes would have joined.
    RunSeconds(125);
    EXPECT_EQ(racing->motos.size(), 3u);  // the front ones only
    // The session's list could miss motorbikes made after the ride ended, so the whole scene is
    // counted as well.
    EXPECT_EQ(All<Moto>().size(), 3u);
}
