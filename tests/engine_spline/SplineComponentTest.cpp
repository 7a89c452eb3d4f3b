/*
 * Checks how a spline component is built from scene data or from code, and how a follower moves an
 * object along it as the runtime steps. Most cases share a fixture that owns the runtime and a
 * counter raised by the follower's end callback. A road has to be refreshed before a follower is
 * put on it, and after that motion comes from stepping frames, with each expected distance worked
 * out as speed times frames divided by 60. Other cases feed in malformed control points, copy an
 * object, and destroy a road while a follower still refers to it.
 */
#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "engine/Spline/SplineComponent.h"
#include "engine/Spline/SplineFollower.h"

using namespace Engine;

namespace {

// The road object sits at x = 5 rather than the origin, so a point's world position differs from
// its local one. The field objects are passed through unchanged, which lets a caller supply bad
// data on purpose.
nlohmann::json RoadScene(nlohmann::json splineFields, nlohmann::json followerFields) {
    return {{"objects",
             {{{"name", "Road"},
               {"position", {5, 0, 0}},
               {"components", {{{"type", "SplineComponent"}, {"fields", splineFields}}}}},
              {{"name", "Mouse"},
               {"components", {{{"type", "SplineFollower"}, {"fields", followerFields}}}}}}}};
}

struct SplineScene : ::testing::Test {
    // Declared before the runtime, so it is destroyed after it. The callbacks capture the fixture
    // and write here, and the counter therefore outlives the followers that hold them.
    int arrivals = 0;
    Runtime runtime;

    // A straight road along +x, 100 long, starting at the origin.
    Handle<SplineComponent> MakeRoad() {
        Handle<GameObject> road = runtime.CreateObject("Road");
        Handle<SplineComponent> component = road->AddComponent<SplineComponent>();
        Spline& spline = component->GetSpline();
        spline.SetInterpolation(SplineInterpolation::Linear);
        // The segments are 40 and 60 long on purpose. Each takes half of the TF range, so TF 0.5
        // lies at distance 40, not 50, and a mix-up of TF and distance shows in the results.
        spline.AddPoint({0, 0, 0});
        spline.AddPoint({40, 0, 0});
        spline.AddPoint({100, 0, 0});
        // Added points do not count until a refresh rebuilds the cached lengths and positions that
        // the follower's queries read.
        component->Refresh();
        return component;
    }

    Handle<SplineFollower> MakeFollower(Handle<SplineComponent> road, float speed) {
        Handle<GameObject> mouse = runtime.CreateObject("Mouse");
        Handle<SplineFollower> follower = mouse->AddComponent<SplineFollower>();
        follower->speed = speed;
        follower->onEndReached = [this](SplineFollower&) { ++arrivals; };
        follower->SetSpline(road, 0.0f);
        return follower;
    }
};

}  // namespace

TEST_F(SplineScene, SceneDataBuildsTheSplineInTheObjectsSpace) {
    // Three accepted forms of a point: a bare coordinate array, an object with one extra value,
    // and an object whose handles are set by hand with automatic handles off.
    const nlohmann::json points = {{0, 0, 0},
                                   {{"position", {10, 0, 0}}, {"startTension", 0.5}},
                                   {{"position", {20, 0, 0}},
                                    {"autoHandles", false},
                                    {"handleIn", {-1, 0, 0}},
                                    {"handleOut", {1, 0, 0}}}};
    runtime.Scenes().RegisterSceneData(
        "Road",
        RoadScene({{"points", points}, {"interpolation", 3}, {"closed", false}},
                  {{"spline", {{"ref", "Road"}}}, {"tf", 0.5}, {"speed", 3}}),
        "memory:Road");
    ASSERT_TRUE(runtime.Scenes().LoadScene("Road"));
    Handle<SplineComponent> road = runtime.Find("Road")->GetComponent<SplineComponent>();
    ASSERT_TRUE(road);
    const Spline& spline = road->GetSpline();
    EXPECT_EQ(spline.Interpolation(), SplineInterpolation::Bezier);
    EXPECT_EQ(spline.RefreshedPointCount(), 3);
    // World and local positions are checked apart: local 0 plus the object's offset of 5 gives 5,
    // while the local position of point 2 stays 20.
    EXPECT_EQ(spline.ControlPointPosition(0), (Vector3{5, 0, 0}));
    EXPECT_EQ(spline.ControlPointLocalPosition(2), (Vector3{20, 0, 0}));
    EXPECT_EQ(spline.Point(1).startTension, 0.5f);
    EXPECT_FALSE(spline.Point(2).autoHandles);
    EXPECT_EQ(spline.HandleIn(2), (Vector3{-1, 0, 0}));
    EXPECT_NEAR(spline.Length(), 20.0f, 1e-4f);

    // The follower starts where its data puts it.
    runtime.Step();
    Handle<SplineFollower> follower = runtime.Find("Mouse")->GetComponent<SplineFollower>();
    // TF 0.5 on two segments of length 10 is distance 10, and a single frame at speed 3 adds 3/60
    // = 0.05.
    EXPECT_NEAR(follower->Distance(), 10.0f + 3.0f / 60.0f, 1e-3f);
}

TEST_F(SplineScene, BadControlPointDataNamesTheProblem) {
    struct Case {
        const char* label;
        nlohmann::json fields;
        const char* expected;
    };
    // Each entry breaks one rule of the point or mode data, and the text must appear in the log so
    // that the message points at the cause.
    const Case cases[] = {
        {"mode", {{"interpolation", 7}}, "interpolation must be 0..4"},
        {"key",
         {{"points", {{{"position", {0, 0, 0}}, {"width", 3}}}}},
         "unknown control point key"},
        {"missing", {{"points", {{{"handleIn", {0, 0, 0}}}}}}, "needs \"position\""},
        {"short", {{"points", {{1, 2}}}}, "[x, y, z]"},
        {"letters", {{"points", {{{"position", {0, 0, 0}}, {"endBias", "x"}}}}}, "endBias"},
    };
    for (const Case& c : cases) {
        LogCapture log;
        runtime.Scenes().RegisterSceneData(c.label, RoadScene(c.fields, nlohmann::json::object()),
                                           std::string("memory:") + c.label);
        EXPECT_FALSE(runtime.Scenes().LoadScene(c.label)) << c.label;
        EXPECT_TRUE(log.Contains(c.expected)) << c.label;
        // A failed load must leave no object behind, not even the ones whose own data was fine. It
        // also means the next case starts from an empty runtime.
        EXPECT_EQ(runtime.ObjectCount(), 0u) << c.label;
    }
}

TEST_F(SplineScene, ACopiedObjectGetsTheSameSpline) {
    Handle<SplineComponent> road = MakeRoad();
    road->GetSpline().Point(1).startBias = 0.25f;
    road->Refresh();
    Handle<GameObject> copy = runtime.Scenes().Instantiate(*road->gameObject);
    ASSERT_TRUE(copy);
    Handle<SplineComponent> copied = copy->GetComponent<SplineComponent>();
    // Compared exactly, and with no refresh call on the copy here: instantiating has to leave the
    // copied spline ready for queries with the same length to the bit.
    EXPECT_EQ(copied->GetSpline().Length(), road->GetSpline().Length());
    EXPECT_EQ(copied->GetSpline().Interpolation(), SplineInterpolation::Linear);
    EXPECT_EQ(copied->GetSpline().Point(1).startBias, 0.25f);
}

TEST_F(SplineScene, FollowerMovesAtItsSpeedAndStopsAtTheEnd) {
    Handle<SplineFollower> follower = MakeFollower(MakeRoad(), 10.0f);
    runtime.RunFrames(60);  // one second of 1/60 s frames
    EXPECT_NEAR(follower->Distance(), 10.0f, 1e-3f);
    // Distance 10 is a quarter of the first segment, which covers half of the TF range: 0.25 * 0.5
    // = 0.125.
    EXPECT_NEAR(follower->TF(), 0.125f, 1e-5f);
    const Vector3 p = follower->transform->Position();
    EXPECT_NEAR(p.x, 10.0f, 1e-3f);
    EXPECT_NEAR(Vector3::Dot(follower->transform->Forward(), Vector3::right), 1.0f, 1e-5f);

    // These 570 frames are worth 95 units, which would give 105 without the stop at 100. The
    // surplus makes the follower spend frames at the end, where a repeated callback would show.
    runtime.RunFrames(60 * 9 + 30);  // runs past the end
    EXPECT_EQ(follower->Distance(), 100.0f);
    EXPECT_EQ(follower->TF(), 1.0f);
    EXPECT_TRUE(follower->EndReached());
    EXPECT_EQ(arrivals, 1);  // once per arrival, not once per frame
    EXPECT_EQ(follower->transform->Position(), (Vector3{100, 0, 0}));

    // Turning round leaves the end and faces the other way.
    follower->ReverseDirection();
    runtime.RunFrames(30);
    EXPECT_FALSE(follower->EndReached());
    // Half a second at speed 10 takes 5 units off 100.
    EXPECT_NEAR(follower->Distance(), 95.0f, 1e-3f);
    EXPECT_NEAR(Vector3::Dot(follower->transform->Forward(), Vector3::left), 1.0f, 1e-5f);
    // Ten seconds cover 100 units, more than the 95 left, so the follower reaches the start.
    // Arriving there while moving backward counts as an arrival too.
    runtime.RunFrames(600);
    EXPECT_EQ(follower->Distance(), 0.0f);
    EXPECT_EQ(follower->TF(), 0.0f);
    EXPECT_EQ(arrivals, 2);
}

TEST_F(SplineScene, FollowerPausesAndTakesPositionsAndScaledTime) {
    Handle<SplineFollower> follower = MakeFollower(MakeRoad(), 6.0f);
    follower->SetTF(0.5f);
    EXPECT_NEAR(follower->Distance(), 40.0f, 1e-4f);
    // The object is moved by the setter itself; no frame has run since.
    EXPECT_EQ(follower->transform->Position(), (Vector3{40, 0, 0}));
    follower->Pause();
    runtime.RunFrames(10);
    EXPECT_NEAR(follower->Distance(), 40.0f, 1e-4f);
    follower->Play();
    Time::SetTimeScale(0.5f);
    runtime.RunFrames(60);
    // One second at speed 6 and half time scale adds 3 to the 40 where it was paused.
    EXPECT_NEAR(follower->Distance(), 43.0f, 1e-3f);
    // The scale is set through a static call rather than on this fixture's runtime, so it is put
    // back to 1 before the next steps, which count on full speed.
    Time::SetTimeScale(1.0f);

    follower->SetDistance(250.0f);  // clamps
    EXPECT_EQ(follower->TF(), 1.0f);
    EXPECT_FALSE(follower->EndReached());  // set there, not arrived
    follower->SetDistance(-3.0f);
    EXPECT_EQ(follower->TF(), 0.0f);
    // A negative speed moves against the direction; backward from the start goes nowhere.
    follower->speed = -6.0f;
    follower->direction = MovementDirection::Backward;
    runtime.RunFrames(60);
    // Negative speed and backward direction cancel out, so the follower goes forward from 0 by 6
    // units in one second.
    EXPECT_NEAR(follower->Distance(), 6.0f, 1e-3f);
}

TEST_F(SplineScene, FollowerWithoutASplineStaysPut) {
    Handle<GameObject> mouse = runtime.CreateObject("Mouse");
    mouse->transform.SetPosition({1, 2, 3});
    Handle<SplineFollower> follower = mouse->AddComponent<SplineFollower>();
    follower->speed = 5.0f;
    runtime.RunFrames(5);
    EXPECT_EQ(mouse->transform.Position(), (Vector3{1, 2, 3}));
    // With no spline to ask, the follower reports its object's own position.
    EXPECT_EQ(follower->Position(), (Vector3{1, 2, 3}));
    // Its spline going away leaves it where it was.
    Handle<SplineComponent> road = MakeRoad();
    follower->SetSpline(road, 0.25f);
    // TF 0.25 is halfway along the first segment of 40, hence x = 20.
    EXPECT_NEAR(mouse->transform.Position().x, 20.0f, 1e-4f);
    runtime.Destroy(*road->gameObject);
    runtime.Step();  // still moves in this frame; the road goes at its end
    // Taken after the step in which the road goes, because the follower still advanced during it.
    // An earlier reading would not match the final position.
    const Vector3 last = mouse->transform.Position();
    runtime.RunFrames(3);
    EXPECT_FALSE(follower->spline);
    EXPECT_EQ(mouse->transform.Position(), last);
}
