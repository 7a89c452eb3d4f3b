/*
 * Checks how a rider finds its way on a network of splines: its direction along the nearest road,
 * which junction branches it is offered, how a turn is ridden, and how its route is reversed,
 * changed or skipped along. SetUp builds two roads and a junction, and tests add branches, route
 * splines and riders to them. Each frame the rider's position leads to a nearest road and a
 * direction, these to the branches on offer and one selected branch, and riding up to that branch
 * starts the turn. The session's spline and followSpline follow the player's own rider in
 * training, so tests must choose the session before placing that rider.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "RiderFixture.h"
#include "Scripts/Content/Map.h"
#include "Scripts/Online/OnlineRideSender.h"
#include "Scripts/Routes/JunctionOption.h"
#include "Scripts/Routes/SplineMaker.h"
#include "Scripts/UI/GameUI.h"
#include "Scripts/UI/Ingame/UIJunctionNavigationMenu.h"
#include "Scripts/UI/Menus/RaceScreens.h"
#include "Scripts/World/RemotePlayer.h"
#include "Scripts/World/SessionRacing.h"
#include "Scripts/World/SessionTraining.h"
#include "Scripts/World/World.h"
#include "engine/Render/Texture2D.h"
#include "support/FrameWait.h"
#include "support/UITestHarness.h"

using Engine::MovementDirection;
using Engine::Vector3;

namespace {

// A small road network: road A runs north from the origin, road B runs east from (100, 0,
// 600), and a junction spline links A's point at z = 500 to B's start.
struct RiderRoute : RiderFixture {
    RiderRoute() : RiderFixture(1.0f / 30.0f) {}

    World* world = nullptr;
    Engine::Handle<GameSpline> roadA, roadB, junction;
    std::shared_ptr<Kelm::Session> session;

    // The roads come first because the world's list of route splines is collected from them, and
    // the junction is linked last because its points are matched to the nearest road points.
    void SetUp() override {
        RiderFixture::SetUp();
        world = World::Instance();
        ASSERT_NE(world, nullptr);
        roadA = BaseRoad("RoadA", Line({0, 0, 0}, {0, 0, 1}, 1000));
        roadB = BaseRoad("RoadB", Line({100, 0, 600}, {1, 0, 0}, 500));
        world->SetRouteSplines(World::GetRouteSplines());
        junction = Spline("Junction", {{0, 0, 500}, {50, 0, 560}, {100, 0, 600}});
        Link(junction);
        UseSession(std::make_shared<Kelm::SessionTraining>(
            nullptr, nullptr, nullptr, Kelm::Discipline::Road,
            std::vector<std::shared_ptr<Kelm::Rider>>{}, 0.0f, Kelm::Weather::Clear));
    }

    // Both of the session's splines go back to road A, so a test that wants others sets them after
    // this call. The own rider is stored in the session, so OwnRider has to come later too.
    void UseSession(std::shared_ptr<Kelm::Session> s) {
        session = std::move(s);
        session->spline = roadA;
        session->followSpline = roadA;
        world->session = session;
    }

    // Gives a point at 0, 100, 200 and so on, including the end: a length of 1000 makes 11 points.
    // A length that is not a multiple of 100 is cut short, so 250 would end at 200.
    static std::vector<Vector3> Line(Vector3 from, Vector3 direction, float length) {
        std::vector<Vector3> points;
        for (float d = 0; d <= length + 1e-3f; d += 100.0f)
            points.push_back(from + direction.Normalized() * d);
        return points;
    }

    Engine::Handle<GameSpline> Spline(const std::string& name, const std::vector<Vector3>& points,
                                      Engine::Transform* parent = nullptr) {
        auto spline = runtime.CreateObject(name, parent)->AddComponent<GameSpline>();
        // Straight segments keep distances equal to plain geometry: on a road laid by Line, point
        // i lies 100 x i from the start. The refresh comes after the last point so that it covers
        // them all.
        spline->GetSpline().SetInterpolation(Engine::SplineInterpolation::Linear);
        for (const Vector3& p : points)
            spline->GetSpline().AddPoint(p);
        spline->RefreshSpline();
        return spline;
    }

    Engine::Handle<GameSpline> BaseRoad(const std::string& name,
                                        const std::vector<Vector3>& points) {
        // The first road creates the shared parent object and later ones find it. A road added
        // after SetUp joins the world's list only if the test calls SetRouteSplines again.
        Engine::Handle<Engine::GameObject> roads = runtime.Find("RouteSplines");
        if (!roads)
            roads = runtime.CreateObject("RouteSplines");
        auto spline = Spline(name, points, &roads->transform);
        spline->gameObject->tag = "BaseRoute";
        return spline;
    }

    // Links a spline's control points to their nearest base road points.
    void Link(const Engine::Handle<GameSpline>& spline) {
        // The matching may finish in a later frame, so frames are run until the last control point
        // has its road segment. A failed ASSERT leaves only this helper; the test itself goes on.
        SplineMaker::UpdateSplineReferences(*spline);
        const int last = spline->ControlPointCount() - 1;
        ASSERT_TRUE(RunFramesUntil(
            runtime, [&] { return spline->ControlPoint(last)->ClosestRouteSegment() != nullptr; }));
    }

    // Makes a branch that leaves at breakCp and rejoins at joinCp by way of the given spline, or
    // the fixture's junction if none is given. A normal of 1 is for riders going forward on the
    // road, -1 for those coming back. The branch is also added to the world's list by hand,
    // because that list is what riders scan.
    Engine::Handle<Kelm::JunctionOption> Branch(const std::shared_ptr<SplineControlPoint>& breakCp,
                                                const std::shared_ptr<SplineControlPoint>& joinCp,
                                                float normal, float joinNormal = 1,
                                                Engine::Handle<GameSpline> via = {}) {
        auto option = runtime.CreateObject("Branch")->AddComponent<Kelm::JunctionOption>();
        option->gameObject->tag = "JunctionArrow";
        option->breakCp = breakCp;
        option->joinCp = joinCp;
        option->normal = normal;
        option->joinNormal = joinNormal;
        option->junctionSpline = via ? via : junction;
        world->junctionOptions.push_back(option);
        return option;
    }

    // The player's own rider on a spline at a distance, held still by the brake unless it
    // rides at a power.
    Engine::Handle<Player> OwnRider(const Engine::Handle<GameSpline>& spline, float distance,
                                    MovementDirection direction = MovementDirection::Forward,
                                    float power = 0) {
        Engine::Handle<Player> p = MakeRider("Own");
        // An active physiology would ease the power towards its own target; switched off, it
        // leaves the watts set below alone.
        Physiology(p).active = false;
        RiderController& c = Controller(p);
        // The spline controller is set up first, since direction and distance are set on it. The
        // transform is then moved to match, so the rider is in place before the first frame.
        c.SetupMouse(spline);
        c.MouseController()->direction = direction;
        c.MouseController()->SetDistance(distance);
        p->gameObject->transform.SetPositionAndRotation(c.MouseControllerPosition(),
                                                        c.MouseController()->Rotation());
        // The own rider rides on the trainer's readings; the override stands in for a trainer.
        c.watts = power;
        c.masterOverrideWatts = power;
        c.breakingForce = power > 0 ? 0.0f : 1.0f;
        // Four times the model's speed keeps the rides through a junction short.
        c.moveSpeed = 4;
        // The newest rider becomes the session's own one and replaces the one before it.
        session->myPlayer = p;
        return p;
    }

    // The condition is tested before each frame and once more after the last, so a condition that
    // already holds runs no frame. At 30 frames a second, 20 seconds allow about 600 frames.
    bool RideUntil(const std::function<bool()>& condition, float maxSeconds) {
        const int frames = static_cast<int>(maxSeconds / runtime.FrameTime());
        for (int i = 0; i < frames && !condition(); ++i)
            runtime.Step();
        return condition();
    }

    // Point i of road A lies at z = 100 x i; B's point 0 is where the junction spline ends.
    std::shared_ptr<SplineControlPoint> A(int i) const { return roadA->ControlPoint(i); }
    std::shared_ptr<SplineControlPoint> B(int i) const { return roadB->ControlPoint(i); }
};

// --- Travel direction ---

struct DirectionCase {
    const char* name;
    bool onRouteSpline;  // else on road A itself
    bool againstRoad;    // the route spline is laid from A's end to its start
    MovementDirection direction;
    // 1 for riding with the road, -1 for riding against it.
    float expected;
};

// The result combines two signs: how the route spline is laid along the road, and which way the
// rider moves on it. A route laid against A and ridden forward gives -1 x 1 = -1, as does a route
// laid along A and ridden backward.
TEST_F(RiderRoute, TravelDirectionAlongTheNearestRoad) {
    const DirectionCase cases[] = {
        {"forward on the road", false, false, MovementDirection::Forward, 1},
        {"backward on the road", false, false, MovementDirection::Backward, -1},
        {"route along the road", true, false, MovementDirection::Forward, 1},
        {"route against the road", true, true, MovementDirection::Forward, -1},
        {"backward on a route along the road", true, false, MovementDirection::Backward, -1},
    };
    // Both routes run 2 units beside road A, near enough that A is the closest road all the way
    // along.
    auto along = Spline("RouteSpline", Line({2, 0, 0}, {0, 0, 1}, 1000));
    auto against = Spline("RouteSpline", Line({2, 0, 1000}, {0, 0, -1}, 1000));
    Link(along);
    Link(against);
    for (const DirectionCase& test : cases) {
        SCOPED_TRACE(test.name);
        const auto spline = !test.onRouteSpline ? roadA : test.againstRoad ? against : along;
        Engine::Handle<Player> p = OwnRider(spline, 450, test.direction);
        RiderController& c = Controller(p);
        runtime.Step();
        EXPECT_EQ(c.closestSpline, roadA);
        EXPECT_EQ(c.RouteNormal, test.expected);
        // The own rider's position on the road is measured, not rounded to a control point.
        const float expectedTF = test.againstRoad ? 0.55f : 0.45f;
        EXPECT_NEAR(c.closestRouteTF, expectedTF, 0.002f);
        EXPECT_EQ(c.RouteNormalMoveDirection(),
                  test.expected > 0 ? MovementDirection::Forward : MovementDirection::Backward);
        // The rider is removed and a frame is run, so the next case starts without it.
        runtime.Destroy(*p->gameObject);
        runtime.Step();
    }
}

// Unlike the own rider, this one is rounded to a control point: at 450 it counts as being at point
// 4. The length left is therefore 1000 - 400 = 600, not the 550 it really has.
TEST_F(RiderRoute, AComputerRiderIsPlacedAtItsNearestRoadControlPoint) {
    // An own rider elsewhere on the road makes the second one somebody else's.
    Engine::Handle<Player> own = OwnRider(roadA, 10);
    Engine::Handle<Player> other = MakeRider("Other");
    RiderController& c = Controller(other);
    c.SetupMouse(roadA);
    c.MouseController()->SetDistance(450);
    c.breakingForce = 1;
    runtime.Step();
    EXPECT_EQ(c.currentCp, A(4));
    EXPECT_EQ(c.closestCp, A(4));
    EXPECT_FLOAT_EQ(c.closestRouteTF, A(4)->TF());
    EXPECT_EQ(c.RouteNormal, 1.0f);
    EXPECT_NEAR(c.LengthLeftNearestSpline(), 600.0f, 0.01f);
    EXPECT_TRUE(c.EnoughLengthLeftNearestSpline());
}

TEST_F(RiderRoute, WithoutANextRoadPointTheDirectionIsUnknownAndLoggedNotThrown) {
    // A one-point road beyond A's end: the nearest road point there has no successor.
    auto stub = BaseRoad("Stub", {{0, 0, 1100}});
    // The stub was made after SetUp, so the world's list is collected again before the route is
    // linked to its nearest roads.
    world->SetRouteSplines(World::GetRouteSplines());
    auto route = Spline("RouteSpline", Line({2, 0, 900}, {0, 0, 1}, 300));
    Link(route);
    // A distance of 50 puts the rider at z = 950, where road A is closest and the direction is
    // known. At 250 it is at z = 1150, past the stub.
    Engine::Handle<Player> p = OwnRider(route, 50);
    RiderController& c = Controller(p);
    runtime.Step();
    ASSERT_EQ(c.closestSpline, roadA);
    EXPECT_EQ(c.RouteNormal, 1.0f);

    // The capture starts after the good frame, so the count below covers only the frames beside
    // the stub.
    Engine::LogCapture log;
    c.MouseController()->SetDistance(250);
    runtime.Step();
    runtime.Step();
    ASSERT_EQ(c.closestSpline, stub);
    EXPECT_EQ(c.RouteNormal, 0.0f);
    // Two frames ran without a direction, but the message must appear once and not flood the log.
    EXPECT_EQ(log.Count(Engine::LogLevel::Error,
                        "CalculateRouteNormal() Could not determine the next control point"),
              1);
    // A's direction says nothing about the stub: the move back onto the road has none to give.
    std::optional<MovementDirection> direction;
    EXPECT_NO_THROW(direction = c.RouteNormalMoveDirection());
    EXPECT_FALSE(direction.has_value());
    EXPECT_TRUE(log.Contains("RouteNormalMoveDirection Exception RouteNormal is 0"));
    // With no direction to give the rider, the move is dropped and it stays on its route spline.
    c.RevertToNearestBaseRouteSpline();
    EXPECT_EQ(c.CurrentSpline(), route);
}

// The counterpart of the stub case: here the closest road has not changed, so the direction last
// found on it still holds and the move back onto the road can go ahead.
TEST_F(RiderRoute, ALostDirectionKeepsTheLastOneToldOnTheSameRoad) {
    auto route = Spline("RouteSpline", Line({2, 0, 1000}, {0, 0, -1}, 1000));
    Link(route);
    Engine::Handle<Player> p = OwnRider(route, 300);
    RiderController& c = Controller(p);
    runtime.Step();
    ASSERT_EQ(c.RouteNormal, -1.0f);
    Engine::LogCapture log;
    // Loses the direction by hand while the rider is still beside road A.
    c.RouteNormal = 0;
    EXPECT_EQ(c.RouteNormalMoveDirection(), MovementDirection::Backward);
    EXPECT_TRUE(log.Contains("RouteNormalMoveDirection Exception RouteNormal is 0"));
    c.RevertToNearestBaseRouteSpline();
    EXPECT_EQ(c.CurrentSpline(), roadA);
    EXPECT_EQ(c.MouseController()->direction, MovementDirection::Backward);
    // The route runs from z = 1000 downwards, so 300 along it is 700 along road A, ridden
    // backward.
    EXPECT_NEAR(c.MouseController()->Distance(), 700.0f, 2.0f);
}

// --- Junction choice ---

struct OfferCase {
    const char* name;
    float riderAt;   // distance along road A
    int breakIndex;  // control point of A where the branch leaves
    float normal;    // the branch's travel direction
    MovementDirection direction;
    bool offered;
};

// A branch is offered if it lies ahead in the direction of travel, is meant for that direction,
// and is neither too close nor too far. The cases place the near limit between 1.5 and 3 units and
// the far limit between 150 and 250. With break point 5 at z = 500, a rider at 350 has 150 to go,
// and so has one riding back from 650.
TEST_F(RiderRoute, BranchesAheadWithinReachAreOffered) {
    const OfferCase cases[] = {
        {"150 ahead", 350, 5, 1, MovementDirection::Forward, true},
        {"1.5 ahead, too close", 498.5f, 5, 1, MovementDirection::Forward, false},
        {"3 ahead", 497, 5, 1, MovementDirection::Forward, true},
        {"250 ahead, too far", 250, 5, 1, MovementDirection::Forward, false},
        {"behind", 600, 5, 1, MovementDirection::Forward, false},
        {"for the other direction", 350, 5, -1, MovementDirection::Forward, false},
        {"150 ahead riding back", 650, 5, -1, MovementDirection::Backward, true},
    };
    UIJunctionNavigationMenu* menu = UIJunctionNavigationMenu::Instance();
    ASSERT_NE(menu, nullptr);
    for (const OfferCase& test : cases) {
        SCOPED_TRACE(test.name);
        // Branch appends to the world's list, so it is emptied first and each case scans one
        // branch only.
        world->junctionOptions.clear();
        auto branch = Branch(A(test.breakIndex), B(0), test.normal);
        Engine::Handle<Player> p = OwnRider(roadA, test.riderAt, test.direction);
        RiderController& c = Controller(p);
        runtime.Step();
        using Options = std::vector<Engine::Handle<Kelm::JunctionOption>>;
        const Options expected = test.offered ? Options{branch} : Options{};
        EXPECT_EQ(c.turnOptions, expected);
        // A single branch on offer is selected without the player doing anything.
        EXPECT_EQ(c.SelectedJunctionOption,
                  test.offered ? branch : Engine::Handle<Kelm::JunctionOption>());
        EXPECT_EQ(menu->Options(), expected);
        runtime.Destroy(*p->gameObject);
        runtime.Destroy(*branch->gameObject);
        // The panel outlives the rider, so its buttons are cleared by hand before the next case
        // compares its options.
        menu->BuildOptions({});
        runtime.Step();
    }
}

// The rider stands where a training ride offers this same branch, 150 ahead, so only the kind of
// session can keep it back. A full second covers repeated scans, not just the first.
TEST_F(RiderRoute, NoBranchIsEverOfferedInARace) {
    UseSession(std::make_shared<Kelm::SessionRacing>(nullptr, nullptr, Kelm::Discipline::Road,
                                                     std::vector<std::shared_ptr<Kelm::Rider>>{}, 0,
                                                     Kelm::Weather::Clear, nullptr));
    Branch(A(5), B(0), 1);
    Engine::Handle<Player> p = OwnRider(roadA, 350);
    RiderController& c = Controller(p);
    RunSeconds(1);
    EXPECT_TRUE(c.turnOptions.empty());
    EXPECT_FALSE(c.SelectedJunctionOption);
}

TEST_F(RiderRoute, InARaceTheOwnRidersNewRoadLeavesTheCourseAlone) {
    UseSession(std::make_shared<Kelm::SessionRacing>(nullptr, nullptr, Kelm::Discipline::Road,
                                                     std::vector<std::shared_ptr<Kelm::Rider>>{}, 0,
                                                     Kelm::Weather::Clear, nullptr));
    auto course = Spline("RouteSpline", Line({2, 0, 0}, {0, 0, 1}, 1000));
    // Replaces the road A that UseSession has set, so that a change made by SetRoute would show.
    session->spline = course;
    Engine::Handle<Player> p = OwnRider(course, 990);
    RiderController& c = Controller(p);
    // Only the rider moves to road B. The session's spline is the course in a race and has to
    // survive this, whereas in training it goes along with the own rider.
    c.SetRoute(roadB, MovementDirection::Forward, 0);
    EXPECT_EQ(c.CurrentSpline(), roadB);
    EXPECT_EQ(session->spline, course);
}

// The straight-on branch is the one that rejoins the road it leaves. Scans repeat while the rider
// stands still at 350, so a rescan must not undo the player's choice unless the set of branches
// itself has changed.
TEST_F(RiderRoute, TheSameBranchesKeepTheChoiceAndANewSetTakesTheStraightOnBranch) {
    // Two ways on at A's point 5: the turn to B and a short spline that rejoins A itself.
    auto alongA = Spline("Straight", {{0, 0, 500}, {0, 0, 550}, {0, 0, 600}});
    // The turn is added before the straight-on branch, so picking whichever comes first would fail
    // here.
    auto turn = Branch(A(5), B(0), 1);
    auto straight = Branch(A(5), A(6), 1, 1, alongA);
    Engine::Handle<Player> p = OwnRider(roadA, 350);
    RiderController& c = Controller(p);
    runtime.Step();
    EXPECT_EQ(c.SelectedJunctionOption, straight);
    EXPECT_EQ(c.turnOptions.size(), 2u);

    // The player picks the turn; later scans of the same branches keep it.
    c.SelectedJunctionOption = turn;
    RunSeconds(1);
    EXPECT_EQ(c.SelectedJunctionOption, turn);

    // A third branch appears: the new set starts again from the straight-on branch.
    auto third = Branch(A(5), B(1), 1);
    // Scans do not have to happen in each frame; half a second is long enough for one to notice
    // the change.
    RunSeconds(0.5f);
    EXPECT_EQ(c.SelectedJunctionOption, straight);
    EXPECT_EQ(c.turnOptions.size(), 3u);

    // Every branch gone: the selection clears.
    world->junctionOptions.clear();
    RunSeconds(0.5f);
    EXPECT_FALSE(c.SelectedJunctionOption);
    EXPECT_TRUE(c.turnOptions.empty());
}

TEST_F(RiderRoute, WithoutAStraightOnBranchTheOneJoiningTheFollowedRouteIsChosen) {
    auto other = Spline("Other", {{0, 0, 500}, {-50, 0, 560}, {-100, 0, 600}});
    auto west = BaseRoad("RoadW", Line({-100, 0, 600}, {-1, 0, 0}, 300));
    // The western branch is listed first and does not rejoin A either, so only the followed route
    // can decide in favour of the eastern one.
    Branch(A(5), west->ControlPoint(0), 1, 1, other);
    auto east = Branch(A(5), B(0), 1);
    // UseSession has set the followed route to road A; with road B in its place, the branch ending
    // at B's point 0 leads onto it.
    session->followSpline = roadB;
    Engine::Handle<Player> p = OwnRider(roadA, 350);
    runtime.Step();
    EXPECT_EQ(Controller(p).SelectedJunctionOption, east);
}

// The junction panel of the in-race screen: one button per branch, left to right, and the
// tapped one is the road the own rider takes.
TEST_F(RiderRoute, TheJunctionPanelsButtonPicksTheRoadTaken) {
    // The menus' own start hides every menu: it has run before the in-race screen is shown
    // (the set-up's waits on pool threads run a varying number of frames, possibly none).
    runtime.Step();
    GameUI::Instance()->ShowMenuImmediate("Ingame");
    Engine::UITestHarness ui(runtime);
    // A ride on a map with a picture of its own.
    auto map = std::make_shared<Kelm::Map>();
    map->id = "HighRidge";
    // The new session has to be in place before OwnRider runs, because that stores the rider in
    // the current session.
    UseSession(std::make_shared<Kelm::SessionTraining>(
        nullptr, map, nullptr, Kelm::Discipline::Road, std::vector<std::shared_ptr<Kelm::Rider>>{},
        0.0f, Kelm::Weather::Clear));
    const std::shared_ptr<Engine::Texture2D> picture = RaceScreens::MapTexture(*map);
    ASSERT_NE(picture, nullptr);
    ASSERT_EQ(picture->name, "Map_HighRidge");
    auto alongA = Spline("Straight", {{0, 0, 500}, {0, 0, 550}, {0, 0, 600}});
    struct Case {
        const char* name;
        bool turn;  // tap the branch onto road B, else the one straight on along A
    } cases[] = {{"turn onto B", true}, {"straight on along A", false}};
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        world->junctionOptions.clear();
        // The turn is created first but has to appear second: the buttons are ordered by
        // direction, not by their place in the list.
        auto turn = Branch(A(5), B(0), 1);
        turn->turnDirection = Kelm::TurnDirection::Right;
        turn->routeName = "Road B";
        auto straight = Branch(A(5), A(6), 1, 1, alongA);
        straight->routeName = "Road A";
        // The rider starts 120 before the break point and moves, so the branches are in reach from
        // the first frame and the tap has to come before it arrives.
        Engine::Handle<Player> p = OwnRider(roadA, 380, MovementDirection::Forward, 250);
        RiderController& c = Controller(p);
        runtime.Step();
        const std::string choices = "GameUI/Ingame/JunctionNavigation/Choices";
        // Forwards before Right, 140 apart; the straight-on branch is chosen at first.
        const std::vector<std::string> buttons = ui.Children(choices);
        ASSERT_EQ(buttons.size(), 2u);
        const std::string first = choices + "/" + buttons[0];
        const std::string second = choices + "/" + buttons[1];
        EXPECT_EQ(ui.TextOf(first + "/Route/Name"), "Road A");
        EXPECT_EQ(ui.TextOf(second + "/Route/Name"), "Road B");
        const auto x = [&](const std::string& path) {
            return ui.Get<Engine::RectTransform>(path).anchoredPosition.x;
        };
        const float width = ui.Get<Engine::RectTransform>(first).Width();
        // The 140 is the gap between the buttons, so their positions differ by that plus one
        // button's width.
        EXPECT_FLOAT_EQ(x(second) - x(first), width + 140);
        for (const std::string& button : {first, second})
            EXPECT_EQ(ui.Get<Engine::RawImage>(button + "/Mask/Image").texture, picture);
        ASSERT_EQ(c.SelectedJunctionOption, straight);

        const std::string tapped = test.turn ? second : first;
        ASSERT_TRUE(GameUI::Instance()->IsMenuShowing("Ingame"));
        ASSERT_TRUE(ui.Click(tapped));
        // The tap changes the selection at once, without a frame; the tint is checked one frame
        // later.
        EXPECT_EQ(c.SelectedJunctionOption, test.turn ? turn : straight);
        runtime.Step();
        EXPECT_EQ(ui.Get<Engine::Image>(test.turn ? second : first).color,
                  Engine::Color(0, 0, 1, 1))
            << "the chosen button is tinted";
        if (test.turn) {
            ASSERT_TRUE(RideUntil([&] { return c.CurrentSpline() == roadB; }, 40));
        } else {
            // The straight spline is only 100 long and road B 500, so a distance above 560 can be
            // reached only on road A, beyond the junction.
            ASSERT_TRUE(RideUntil([&] { return c.MouseController()->Distance() > 560; }, 40));
            EXPECT_NE(c.CurrentSpline(), roadB);
            EXPECT_NE(c.CurrentSpline(), junction);
        }
        // A tap once the junction is behind the rider changes nothing.
        const Engine::Handle<Kelm::JunctionOption> after = c.SelectedJunctionOption;
        // Offers the branch that was not taken, so a late choice that got through would change the
        // selection.
        UIJunctionNavigationMenu::Instance()->Choose(test.turn ? straight : turn);
        EXPECT_EQ(c.SelectedJunctionOption, after);
        runtime.Destroy(*p->gameObject);
        runtime.Step();
    }
}

// --- Taking a branch ---

TEST_F(RiderRoute, AFullTurnRidesTheJunctionSplineOntoTheJoinSpline) {
    // Follows one turn through its stages: selected while approaching, on the junction spline, on
    // the joined road, and a frame later with that road as the followed route.
    auto branch = Branch(A(5), B(0), 1);
    Engine::Handle<Player> p = OwnRider(roadA, 380, MovementDirection::Forward, 250);
    RiderController& c = Controller(p);
    Engine::LogCapture log;
    runtime.Step();
    ASSERT_EQ(c.SelectedJunctionOption, branch);

    ASSERT_TRUE(RideUntil([&] { return c.CurrentSpline() == junction; }, 20));
    EXPECT_TRUE(c.OnJunctionSpline);
    EXPECT_TRUE(c.IsTurning());
    // The selection is used up when the turn starts, so the same branch cannot be taken twice.
    EXPECT_FALSE(c.SelectedJunctionOption);
    EXPECT_EQ(junction->gameObject->tag, "JunctionSpline");
    EXPECT_EQ(session->spline, junction);
    EXPECT_TRUE(log.Contains("Going onto junction spline at TF "));
    // The junction spline is about 142 long, so 0.05 is some 7 units: the rider enters near its
    // start and does not skip along it.
    EXPECT_LT(c.MouseController()->TF(), 0.05f);

    ASSERT_TRUE(RideUntil([&] { return c.CurrentSpline() == roadB; }, 30));
    EXPECT_TRUE(log.Contains("We're there now, going onto join spline at join TF: 0"));
    EXPECT_EQ(c.MouseController()->direction, MovementDirection::Forward);
    EXPECT_EQ(session->spline, roadB);
    EXPECT_EQ(c.closestSpline, roadB);
    EXPECT_EQ(c.RouteNormal, 1.0f);
    // The joined road was not the followed route: it becomes the route one frame later.
    EXPECT_TRUE(c.OnJunctionSpline);
    EXPECT_EQ(session->followSpline, roadA);
    runtime.Step();
    EXPECT_FALSE(c.OnJunctionSpline);
    EXPECT_EQ(session->followSpline, roadB);
    // The rider rides on along B.
    const float before = c.MouseController()->Distance();
    RunSeconds(1);
    // Shows that the controller was not left stopped by the change of spline.
    EXPECT_GT(c.MouseController()->Distance(), before + 5);
}

TEST_F(RiderRoute, ARiderRidingBackTurnsWhenItsPositionFallsToTheBranch) {
    // Riding A towards its start, a branch at z = 500 leads along the junction spline laid
    // from A to B.
    Branch(A(5), B(0), -1);
    // The branch's normal is -1, so it is offered to a rider coming down from 640 to the break
    // point at z = 500.
    Engine::Handle<Player> p = OwnRider(roadA, 640, MovementDirection::Backward, 250);
    RiderController& c = Controller(p);
    float lastTF = c.MouseController()->TF();
    // The condition also notes the position while it runs. It is called before each frame, so when
    // the rider reaches the junction spline, lastTF holds where it was on road A one frame
    // earlier.
    ASSERT_TRUE(RideUntil(
        [&] {
            if (c.CurrentSpline() == junction)
                return true;
            lastTF = c.MouseController()->TF();
            return false;
        },
        20));
    // On the 1000-unit road 0.004 is 4 units. Both sides are checked, so a turn made too early
    // fails as well as one made too late.
    const float frameStep = 0.004f;  // well over one frame's travel along A
    EXPECT_GT(lastTF, 0.5f - frameStep);
    EXPECT_LT(lastTF, 0.5f + frameStep);
}

TEST_F(RiderRoute, AComputerRiderTurningLeavesTheFollowedRouteAlone) {
    Branch(A(5), B(0), 1);
    // The own rider is held at 10, which is 490 from the branch and out of its reach, so only the
    // other rider turns.
    Engine::Handle<Player> own = OwnRider(roadA, 10);
    Engine::Handle<Player> other = MakeRider("Other");
    // Without this the physiology would work the power towards its own target and the 250 W set
    // below would not last.
    Physiology(other).active = false;
    RiderController& c = Controller(other);
    c.SetupMouse(roadA);
    c.MouseController()->SetDistance(420);
    c.watts = 250;
    c.moveSpeed = 4;
    ASSERT_TRUE(RideUntil([&] { return c.CurrentSpline() == roadB; }, 40));
    // The followed route changes a frame after the join, so a few more frames run before it is
    // compared.
    RunSeconds(0.2f);
    EXPECT_FALSE(c.OnJunctionSpline);
    EXPECT_EQ(session->followSpline, roadA);
    EXPECT_EQ(session->spline, roadA);
}

TEST_F(RiderRoute, AnOnlineTurnIsReportedToTheServerAndHeldUntilItAnswers) {
    // What the online rider sends: the junction spline to join, then where it ends.
    struct Turns : OnlineRideSender {
        std::vector<std::tuple<std::string, float, bool>> joins, queued;
        bool GameClientConnected() const override { return true; }
        void SendMetricReading(const Kelm::RemoteMetricsReading&) override {}
        void SendJoinSpline(const std::string& checksum, float tf, bool fwd) override {
            joins.emplace_back(checksum, tf, fwd);
        }
        void SendJoinSplineQueue(const std::string& checksum, float tf, bool fwd) override {
            queued.emplace_back(checksum, tf, fwd);
        }
        void SendSplineData(const std::string&, const std::string&,
                            std::function<void()>) override {}
        void SendRequestSpline(const std::string&) override {}
    } turns;
    OnlineRideSender::Register(&turns);
    session->online = true;
    // The messages name splines by checksum, so each needs its own for the two to be told apart.
    junction->checksum = "junction";
    roadB->checksum = "road-b";
    auto branch = Branch(A(5), B(0), 1);
    Engine::Handle<Player> p = OwnRider(roadA, 380, MovementDirection::Forward, 250);
    RiderController& c = Controller(p);
    ASSERT_TRUE(p->remotePlayer);
    const bool reported = RideUntil([&] { return !turns.joins.empty(); }, 20);
    // The sender is a local object, so it is unregistered before the assertion below, which would
    // leave the test on failure.
    OnlineRideSender::Unregister(&turns);
    ASSERT_TRUE(reported);
    // One message and not one per frame: the rider must not report the turn again while it waits.
    ASSERT_EQ(turns.joins.size(), 1u);
    EXPECT_EQ(std::get<0>(turns.joins[0]), "junction");
    EXPECT_NEAR(std::get<1>(turns.joins[0]), 0.0f, 0.05f);
    EXPECT_TRUE(std::get<2>(turns.joins[0]));
    // The road at the end of the junction is sent along in advance, with the point and direction
    // to join it at: TF 0, forward.
    ASSERT_EQ(turns.queued.size(), 1u);
    EXPECT_EQ(turns.queued[0], std::make_tuple(std::string("road-b"), 0.0f, true));
    // The rider stays on its road, held, until the server moves it.
    EXPECT_EQ(c.CurrentSpline(), roadA);
    EXPECT_FALSE(c.MouseController()->IsPlaying());
    EXPECT_TRUE(p->remotePlayer->stiffenPosRotLerp);
    // Although the rider has not moved to another spline, the turn counts as begun: the selection
    // is gone and IsTurning holds.
    EXPECT_FALSE(c.SelectedJunctionOption);
    EXPECT_TRUE(c.IsTurning());
}

// --- Route changes ---

TEST_F(RiderRoute, ReversingOnTheRouteSplineRidesTheNearestRoadTheOtherWay) {
    // The route runs 2 units beside road A in the same direction, so 450 on one matches 450 on the
    // other and the rider barely shifts.
    auto route = Spline("RouteSpline", Line({2, 0, 0}, {0, 0, 1}, 1000));
    Link(route);
    session->spline = route;
    session->followSpline = route;
    Engine::Handle<Player> p = OwnRider(route, 450, MovementDirection::Forward, 250);
    RiderController& c = Controller(p);
    // This branch at z = 600 is 150 ahead and valid until the rider reverses, when it lies behind
    // and must be dropped.
    c.SelectedJunctionOption = Branch(A(6), B(0), 1);
    // Reversing relies on the closest road, which this frame works out.
    runtime.Step();
    Engine::LogCapture log;
    c.ReverseDirection();
    EXPECT_TRUE(log.Contains("Closest spline: RoadA"));
    EXPECT_EQ(c.CurrentSpline(), roadA);
    EXPECT_EQ(c.MouseController()->direction, MovementDirection::Backward);
    EXPECT_NEAR(c.MouseController()->Distance(), 450.0f, 2.0f);
    EXPECT_EQ(c.RouteNormal, -1.0f);
    // The own rider has left the planned route, so road A takes its place in both of the session's
    // splines.
    EXPECT_EQ(session->followSpline, roadA);
    EXPECT_EQ(session->spline, roadA);
    EXPECT_FALSE(c.SelectedJunctionOption);
    const float before = c.MouseController()->Distance();
    RunSeconds(2);
    EXPECT_LT(c.MouseController()->Distance(), before - 5);
    // The direction is worked out again while riding; it has to agree with the one set by the
    // reversal.
    EXPECT_EQ(c.RouteNormal, -1.0f);
}

TEST_F(RiderRoute, SkippingToHalfOfALongSplineLogsTheDistanceToGo) {
    // The road is straight and starts at the origin along x, so a distance on it equals the x
    // coordinate, and half of 20000 puts the rider at x = 10000.
    auto longRoad = BaseRoad("Long", Line({0, 0, 0}, {1, 0, 0}, 20000));
    Engine::Handle<Player> p = OwnRider(longRoad, 0);
    RiderController& c = Controller(p);
    runtime.Step();
    Engine::LogCapture log;
    c.GoToPosition(0.5f);
    EXPECT_TRUE(log.Contains(p->gameObject->name + " has skipped to 15 km to go"));
    EXPECT_FLOAT_EQ(c.distanceRidden, 10000.0f);
    EXPECT_EQ(c.lastTimecheckUpdate, 0.0f);
    EXPECT_NEAR(p->gameObject->transform.Position().x, 10000.0f, 0.01f);
    // The last position moves with the rider, so a distance measured from it does not take in the
    // 10 km jump.
    EXPECT_EQ(c.lastPosition, p->gameObject->transform.Position());
}

TEST_F(RiderRoute, ABranchWithoutItsSplinesIsNotTaken) {
    Engine::Handle<Player> p = OwnRider(roadA, 450);
    RiderController& c = Controller(p);
    runtime.Step();
    // Branch fills in the default junction spline, so only the join point is missing. It is made
    // after the frame has run, so no scan has seen it, and it is handed straight to
    // DoJunctionTurn.
    auto broken = Branch(A(5), nullptr, 1);
    Engine::LogCapture log;
    c.DoJunctionTurn(broken);
    // The turn is refused before anything changes: the rider keeps its road and the junction flag
    // stays off, with a single warning to tell of it.
    EXPECT_EQ(c.CurrentSpline(), roadA);
    EXPECT_FALSE(c.OnJunctionSpline);
    EXPECT_EQ(log.Count(Engine::LogLevel::Warning, "cannot take a junction branch"), 1);
}

}  // namespace
