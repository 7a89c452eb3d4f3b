#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/Physics/BoxCollider.h"
#include "engine/Physics/CharacterController.h"
#include "engine/Physics/HeightFieldCollider.h"
#include "engine/Physics/Physics.h"
#include "engine/Physics/SphereCollider.h"

using namespace Engine;

namespace {

// Notes the trigger messages its object receives.
class TriggerLog : public Component {
    TAVRIN_COMPONENT(TriggerLog, Component)
public:
    static void Reflect(TypeBuilder<TriggerLog>& t) {
        t.Message("OnTriggerEnter", &TriggerLog::OnTriggerEnter)
            .Message("OnTriggerExit", &TriggerLog::OnTriggerExit);
    }
    std::vector<std::string> events;
    void OnTriggerEnter(Handle<Collider> other) {
        events.push_back("enter " + (other ? other->gameObject->name : std::string("?")));
    }
    void OnTriggerExit(Handle<Collider> other) {
        events.push_back("exit " + (other ? other->gameObject->name : std::string("?")));
    }
};

struct Triggers : ::testing::Test {
    Runtime runtime;
    Handle<GameObject> zone, ball;
    Handle<TriggerLog> zoneLog, ballLog;

    void SetUp() override {
        zone = runtime.CreateObject("Zone");
        auto box = zone->AddComponent<BoxCollider>();
        box->isTrigger = true;
        box->size = {2, 2, 2};
        box->Refresh();
        zoneLog = zone->AddComponent<TriggerLog>();
        ball = runtime.CreateObject("Ball");
        ball->transform.SetPosition({5, 0, 0});
        ball->AddComponent<SphereCollider>()->radius = 0.5f;
        ballLog = ball->AddComponent<TriggerLog>();
    }
    // Runs frames until at least one physics step has run.
    void PhysicsStep() {
        const double before = runtime.Clock().fixedTime;
        runtime.RunUntil([&] { return runtime.Clock().fixedTime > before; }, 10);
    }
};

TEST_F(Triggers, EnterOnceAndExitOnceAcrossSteps) {
    PhysicsStep();
    EXPECT_TRUE(zoneLog->events.empty());
    ball->transform.SetPosition({1.2f, 0, 0});  // overlapping the box's face
    for (int i = 0; i < 5; ++i)
        PhysicsStep();
    EXPECT_EQ(zoneLog->events, (std::vector<std::string>{"enter Ball"}));
    EXPECT_EQ(ballLog->events, (std::vector<std::string>{"enter Zone"}));
    ball->transform.SetPosition({0, 0, 0});
    PhysicsStep();
    ball->transform.SetPosition({5, 0, 0});
    for (int i = 0; i < 5; ++i)
        PhysicsStep();
    EXPECT_EQ(zoneLog->events, (std::vector<std::string>{"enter Ball", "exit Ball"}));
    EXPECT_EQ(ballLog->events, (std::vector<std::string>{"enter Zone", "exit Zone"}));
}

TEST_F(Triggers, AColliderThatGoesAwayLeavesOnce) {
    ball->transform.SetPosition({0, 0, 0});
    PhysicsStep();
    ball->SetActive(false);
    PhysicsStep();
    PhysicsStep();
    EXPECT_EQ(zoneLog->events, (std::vector<std::string>{"enter Ball", "exit Ball"}));
    ball->SetActive(true);
    PhysicsStep();
    runtime.Destroy(*ball);
    runtime.Step();
    PhysicsStep();
    PhysicsStep();
    EXPECT_EQ(zoneLog->events,
              (std::vector<std::string>{"enter Ball", "exit Ball", "enter Ball", "exit ?"}));
}

TEST_F(Triggers, TriggerCallbacksRunInThePhysicsStep) {
    // No physics step in a frame shorter than the fixed step: no callback yet.
    runtime.Clock().fixedDeltaTime = 0.25f;
    runtime.Step(0.02f);
    ball->transform.SetPosition({0, 0, 0});
    runtime.Step(0.02f);
    EXPECT_TRUE(zoneLog->events.empty());
    runtime.Step(0.3f);
    EXPECT_EQ(zoneLog->events.size(), 1u);
}

// Two triggers that overlap each other are one pair, tested from either side: each hears of
// the other once on entering and once on leaving, as each does of a ball passing through both.
TEST_F(Triggers, OverlappingTriggersPairOnceEach) {
    auto other = runtime.CreateObject("Other");
    other->transform.SetPosition({20, 0, 0});
    auto sphere = other->AddComponent<SphereCollider>();
    sphere->isTrigger = true;
    sphere->radius = 1.5f;
    auto otherLog = other->AddComponent<TriggerLog>();
    PhysicsStep();
    other->transform.SetPosition({1.5f, 0, 0});
    ball->transform.SetPosition({1.0f, 0, 0});
    for (int i = 0; i < 3; ++i)
        PhysicsStep();
    auto sorted = [](std::vector<std::string> events) {
        std::sort(events.begin(), events.end());
        return events;
    };
    EXPECT_EQ(sorted(zoneLog->events), (std::vector<std::string>{"enter Ball", "enter Other"}));
    EXPECT_EQ(sorted(otherLog->events), (std::vector<std::string>{"enter Ball", "enter Zone"}));
    EXPECT_EQ(sorted(ballLog->events), (std::vector<std::string>{"enter Other", "enter Zone"}));
    other->transform.SetPosition({20, 0, 0});
    for (int i = 0; i < 3; ++i)
        PhysicsStep();
    EXPECT_EQ(sorted(zoneLog->events),
              (std::vector<std::string>{"enter Ball", "enter Other", "exit Other"}));
    EXPECT_EQ(sorted(otherLog->events),
              (std::vector<std::string>{"enter Ball", "enter Zone", "exit Ball", "exit Zone"}));
}

TEST(CharacterControllerMoves, FallsOntoTheGroundAndSlidesAlongWalls) {
    Runtime runtime;
    Handle<GameObject> ground = runtime.CreateObject("Ground");
    ground->transform.SetPosition({-50, 0, -50});
    auto field = ground->AddComponent<HeightFieldCollider>();
    HeightGrid grid;
    grid.width = grid.depth = 11;
    grid.spacing = 10.0f;
    grid.heights.assign(121, 2.0f);
    field->SetGrid(grid);
    Handle<GameObject> wall = runtime.CreateObject("Wall");
    wall->transform.SetPosition({0, 3, 5});
    auto box = wall->AddComponent<BoxCollider>();
    box->size = {20, 6, 1};
    box->Refresh();

    Handle<GameObject> walker = runtime.CreateObject("Walker");
    walker->transform.SetPosition({0, 10, 0});
    auto controller = walker->AddComponent<CharacterController>();
    controller->center = {0, 1, 0};
    // Gravity brings it down to stand on the ground (its feet at height 2).
    for (int i = 0; i < 240 && !controller->isGrounded(); ++i) {
        controller->SimpleMove(Vector3::zero);
        runtime.Step();
    }
    ASSERT_TRUE(controller->isGrounded());
    EXPECT_NEAR(walker->transform.Position().y, 2.0f, 0.05f);
    // Walking into the wall diagonally slides along it and keeps out of it.
    const CollisionFlags flags = controller->Move({1, 0, 10});
    EXPECT_TRUE(HasFlag(flags, CollisionFlags::Sides));
    EXPECT_LE(walker->transform.Position().z, 4.5f - 0.5f + 0.01f);
    EXPECT_GT(walker->transform.Position().x, 0.5f);
    EXPECT_NEAR(walker->transform.Position().y, 2.0f, 0.05f);
}

}  // namespace

TAVRIN_REGISTER_COMPONENT(TriggerLog);

// A trigger that looks only for some layers misses a collider on another, unless the other is
// a trigger that looks for the first one's layer.
TEST_F(Triggers, TriggerLayersChooseWhatATriggerFinds) {
    zone->GetComponent<BoxCollider>()->triggerLayers = Physics::LayerMask(3);
    ball->transform.SetPosition({0, 0, 0});
    PhysicsStep();
    EXPECT_TRUE(zoneLog->events.empty());
    ball->layer = 3;
    PhysicsStep();
    EXPECT_EQ(zoneLog->events, (std::vector<std::string>{"enter Ball"}));
    ball->layer = 0;
    PhysicsStep();
    EXPECT_EQ(zoneLog->events, (std::vector<std::string>{"enter Ball", "exit Ball"}));
    // A trigger on layer 0 that looks for everything is found from its own side.
    ball->GetComponent<SphereCollider>()->isTrigger = true;
    ball->GetComponent<SphereCollider>()->Refresh();
    PhysicsStep();
    EXPECT_EQ(zoneLog->events, (std::vector<std::string>{"enter Ball", "exit Ball", "enter Ball"}));
}

TEST_F(Triggers, AtRestATriggerStillSeesItsLayersAndTheShapesChange) {
    // Neither moves from here on: the pass may not take the last verdict for granted when
    // what the trigger looks for, or the other's shape, changes in place.
    ball->transform.SetPosition({1.4f, 0, 0});
    PhysicsStep();
    PhysicsStep();
    auto box = zone->GetComponent<BoxCollider>();
    box->triggerLayers = Physics::LayerMask(3);
    PhysicsStep();
    box->triggerLayers = -1;
    PhysicsStep();
    auto sphere = ball->GetComponent<SphereCollider>();
    sphere->radius = 0.05f;
    sphere->Refresh();
    PhysicsStep();
    EXPECT_EQ(zoneLog->events,
              (std::vector<std::string>{"enter Ball", "exit Ball", "enter Ball", "exit Ball"}));
}

// Triggers of one group never hear of each other, whatever else they find; a group of 0 is
// none, and a collider that is no trigger is found whatever group it was given.
TEST_F(Triggers, TriggersOfOneGroupAreNeverPaired) {
    struct Case {
        int zoneGroup, otherGroup;
        bool otherIsTrigger, paired;
    };
    const Case cases[] = {
        {0, 0, true, true}, {1, 1, true, false}, {1, 2, true, true},
        {1, 0, true, true}, {2, 2, false, true},
    };
    auto other = runtime.CreateObject("Other");
    auto sphere = other->AddComponent<SphereCollider>();
    sphere->radius = 1.5f;
    auto otherLog = other->AddComponent<TriggerLog>();
    auto box = zone->GetComponent<BoxCollider>();
    ball->transform.SetPosition({1.0f, 0, 0});
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.zoneGroup << " against " << c.otherGroup
                                        << (c.otherIsTrigger ? " (trigger)" : ""));
        other->transform.SetPosition({20, 0, 0});
        PhysicsStep();
        zoneLog->events.clear();
        otherLog->events.clear();
        box->triggerGroup = c.zoneGroup;
        sphere->triggerGroup = c.otherGroup;
        sphere->isTrigger = c.otherIsTrigger;
        sphere->Refresh();
        other->transform.SetPosition({1.5f, 0, 0});
        PhysicsStep();
        PhysicsStep();
        const bool zoneHeard =
            std::count(zoneLog->events.begin(), zoneLog->events.end(), "enter Other") == 1;
        const bool otherHeard =
            std::count(otherLog->events.begin(), otherLog->events.end(), "enter Zone") == 1;
        EXPECT_EQ(zoneHeard, c.paired);
        EXPECT_EQ(otherHeard, c.paired);
        // A trigger still finds what is outside its group.
        if (c.otherIsTrigger)
            EXPECT_EQ(std::count(otherLog->events.begin(), otherLog->events.end(), "enter Ball"),
                      1);
    }
    // A pair already reported leaves once its triggers are put in one group.
    box->triggerGroup = 0;
    sphere->triggerGroup = 0;
    sphere->isTrigger = true;
    sphere->Refresh();
    PhysicsStep();
    zoneLog->events.clear();
    box->triggerGroup = sphere->triggerGroup = 3;
    PhysicsStep();
    EXPECT_EQ(zoneLog->events, (std::vector<std::string>{"exit Other"}));
}
