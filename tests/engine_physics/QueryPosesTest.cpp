// Rays keep the colliders of each layer apart and bring a layer up to date only when a ray
// asks for it: what moved while rays asked for other layers must still be seen where it went
// by the next query of any kind, and by the trigger pass. Each case moves a rider in a
// physics step, casts the road ray each rider casts, and then asks what the case asks, all
// inside the frame loop.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/Physics/BoxCollider.h"
#include "engine/Physics/Physics.h"
#include "engine/Physics/SphereCollider.h"

using namespace Engine;

namespace {

constexpr int RoadLayer = 5;
constexpr int RiderLayer = 8;

std::string Centimetres(float metres) {
    return std::to_string(std::lround(metres * 100));
}

// Runs its step in every physics step, then notes the trigger messages its object receives.
class PhysicsStepProbe : public Component {
    TAVRIN_COMPONENT(PhysicsStepProbe, Component)
public:
    static void Reflect(TypeBuilder<PhysicsStepProbe>& t) {
        t.Message("OnTriggerEnter", &PhysicsStepProbe::OnTriggerEnter)
            .Message("OnTriggerExit", &PhysicsStepProbe::OnTriggerExit);
    }
    std::function<void()> step;
    std::vector<std::string> events;
    void FixedUpdate() override {
        if (step)
            step();
    }
    void OnTriggerEnter(Handle<Collider> other) {
        events.push_back("enter " + other->gameObject->name);
    }
    void OnTriggerExit(Handle<Collider> other) {
        events.push_back("exit " + other->gameObject->name);
    }
};

struct QueryPoses : ::testing::Test {
    Runtime runtime;
    PhysicsWorld& physics = runtime.Physics();
    Handle<GameObject> road, rider, zone, other;
    Handle<SphereCollider> body;
    Handle<PhysicsStepProbe> probe, zoneProbe;

    void SetUp() override {
        road = runtime.CreateObject("Road");
        road->layer = RoadLayer;
        road->transform.SetPosition({0, -0.5f, 0});
        auto slab = road->AddComponent<BoxCollider>();
        slab->size = {200, 1, 200};
        slab->Refresh();
        rider = runtime.CreateObject("Rider");
        rider->layer = RiderLayer;
        rider->transform.SetPosition({0, 1, 0});
        body = rider->AddComponent<SphereCollider>();
        body->radius = 0.5f;
        zone = runtime.CreateObject("Zone");
        zone->transform.SetPosition({10, 1, 0});
        auto box = zone->AddComponent<BoxCollider>();
        box->isTrigger = true;
        box->size = {1, 1, 1};
        box->triggerLayers = Physics::LayerMask(RiderLayer);
        box->Refresh();
        zoneProbe = zone->AddComponent<PhysicsStepProbe>();
        other = runtime.CreateObject("Other");
        other->layer = RiderLayer;
        other->transform.SetPosition({-10, 1, 0});
        other->AddComponent<SphereCollider>()->radius = 0.5f;
        probe = runtime.CreateObject("Probe")->AddComponent<PhysicsStepProbe>();
        PhysicsStep();
    }
    void PhysicsStep() {
        const double before = runtime.Clock().fixedTime;
        runtime.RunUntil([&] { return runtime.Clock().fixedTime > before; }, 10);
    }
    // The road ray a rider casts from above where it stands.
    float RoadHeightAt(const Vector3& at) {
        const auto hit = physics.Raycast(Ray(at + Vector3(0, 5, 0), Vector3::down), 20.0f,
                                         Physics::LayerMask(RoadLayer));
        return hit ? hit->point.y : -100.0f;
    }
    std::string NameOf(const Handle<Collider>& collider) {
        return collider ? collider->gameObject->name : "nothing";
    }
};

TEST_F(QueryPoses, TheNextQueryThatCanMeetAMovedColliderSeesItWhereItWent) {
    struct Case {
        const char* what;
        // Run in the physics step after the rider moved to (10, 1, 0) and cast its road ray.
        std::function<std::string(QueryPoses&)> ask;
        std::string seen;
    };
    const Vector3 there(10, 1, 3);
    const std::vector<Case> cases = {
        {"an overlap on the rider's layer",
         [&](QueryPoses& t) {
             const auto found =
                 t.physics.OverlapSphere(there, 0.1f, Physics::LayerMask(RiderLayer));
             return found.size() == 1 ? t.NameOf(found[0]) : std::to_string(found.size());
         },
         "Rider"},
        {"a ray on the rider's layer",
         [&](QueryPoses& t) {
             const auto hit = t.physics.Raycast(Ray(there + Vector3(0, 5, 0), Vector3::down), 20.0f,
                                                Physics::LayerMask(RiderLayer));
             return hit ? t.NameOf(hit->collider) + " at " + Centimetres(hit->point.y) : "nothing";
         },
         "Rider at 150"},
        {"a ray on every layer",
         [&](QueryPoses& t) {
             const auto hit = t.physics.Raycast(Ray(there + Vector3(0, 5, 0), Vector3::down));
             return hit ? t.NameOf(hit->collider) : "nothing";
         },
         "Rider"},
        {"a capsule cast on the rider's layer",
         [&](QueryPoses& t) {
             const auto hit = t.physics.CapsuleCast(
                 there + Vector3(-3, 0, 0), there + Vector3(-3, 0.1f, 0), 0.2f, Vector3::right,
                 10.0f, Physics::LayerMask(RiderLayer), nullptr);
             return hit ? t.NameOf(hit->collider) : "nothing";
         },
         "Rider"},
        {"nothing is left where the rider was",
         [&](QueryPoses& t) {
             return std::to_string(
                 t.physics.OverlapSphere({0, 1, 0}, 0.1f, Physics::LayerMask(RiderLayer)).size());
         },
         "0"},
        {"the penetration of the other rider placed on the rider",
         [&](QueryPoses& t) {
             Vector3 direction;
             float distance = 0;
             const bool overlap = t.physics.ComputePenetration(
                 *t.other->GetComponent<SphereCollider>(), there + Vector3(0.5f, 0, 0),
                 Quaternion::identity, *t.body, t.rider->transform.Position(),
                 t.rider->transform.Rotation(), direction, distance);
             return overlap ? Centimetres(distance) : "none";
         },
         "50"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        rider->transform.SetPosition({0, 1, 0});
        PhysicsStep();
        std::string seen;
        float road = 0;
        probe->step = [&] {
            rider->transform.SetPosition(there);
            road = RoadHeightAt(there);
            seen = c.ask(*this);
        };
        PhysicsStep();
        probe->step = nullptr;
        EXPECT_NEAR(road, 0.0f, 1e-4f);
        EXPECT_EQ(seen, c.seen);
    }
}

// What changes besides the pose (the layer, the scale, the collider going away) is seen by
// the next query that can meet the collider, though a ray on other layers came first.
TEST_F(QueryPoses, ChangesBesidesThePoseAreSeenByTheNextQueryThatCanMeetThem) {
    struct Case {
        const char* what;
        std::function<void(QueryPoses&)> change;
        std::function<std::string(QueryPoses&)> ask;
        std::string seen;
    };
    const std::vector<Case> cases = {
        {"a rider moved onto the road's layer is met by the road ray",
         [](QueryPoses& t) {
             t.rider->layer = RoadLayer;
             t.rider->transform.SetPosition({20, 0.2f, 0});
         },
         [](QueryPoses& t) {
             return Centimetres(t.RoadHeightAt({20, 0.2f, 0}));
         },
         "70"},
        {"a rider moved off the rider's layer is no longer found there",
         [](QueryPoses& t) { t.rider->layer = 3; },
         [](QueryPoses& t) {
             return std::to_string(
                 t.physics.OverlapSphere({0, 1, 0}, 0.1f, Physics::LayerMask(RiderLayer)).size());
         },
         "0"},
        {"a grown rider is found further out",
         [](QueryPoses& t) {
             t.rider->transform.SetLocalScale({3, 3, 3});
             t.rider->transform.SetPosition({0, 1.2f, 0});
         },
         [](QueryPoses& t) {
             t.RoadHeightAt({0, 1, 0});
             return std::to_string(
                 t.physics.OverlapSphere({1.3f, 1.2f, 0}, 0.1f, Physics::LayerMask(RiderLayer))
                     .size());
         },
         "1"},
        {"a rider that moved and went away is not found",
         [](QueryPoses& t) {
             t.rider->transform.SetPosition({10, 1, 0});
             t.RoadHeightAt({10, 1, 0});
             t.body->SetEnabled(false);
         },
         [](QueryPoses& t) {
             return std::to_string(
                 t.physics.OverlapSphere({10, 1, 0}, 0.1f, Physics::LayerMask(RiderLayer)).size());
         },
         "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string seen;
        probe->step = [&] {
            RoadHeightAt({0, 1, 0});
            c.change(*this);
            RoadHeightAt({0, 1, 0});
            seen = c.ask(*this);
        };
        PhysicsStep();
        probe->step = nullptr;
        EXPECT_EQ(seen, c.seen);
        rider->layer = RiderLayer;
        rider->transform.SetLocalScale({1, 1, 1});
        rider->transform.SetPosition({0, 1, 0});
        body->SetEnabled(true);
        PhysicsStep();
    }
}

// The trigger pass sees every collider where it went, though only road rays were cast after
// it moved; it enters once and leaves once.
TEST_F(QueryPoses, TheTriggerPassSeesWhatOnlyRoadRaysFollowed) {
    const std::vector<float> path = {0, 4, 8, 10, 10, 12, 16, 30};
    std::size_t next = 0;
    probe->step = [&] {
        const float x = path[std::min(next++, path.size() - 1)];
        RoadHeightAt({x, 1, 0});
        rider->transform.SetPosition({x, 1, 0});
        RoadHeightAt({x, 1, 0});
    };
    std::vector<std::size_t> heard;
    for (std::size_t i = 0; i < path.size() + 2; ++i) {
        PhysicsStep();
        heard.push_back(zoneProbe->events.size());
    }
    EXPECT_EQ(zoneProbe->events, (std::vector<std::string>{"enter Rider", "exit Rider"}));
    // Entered in the step that reached the zone, left in the one that left it.
    EXPECT_EQ(heard[2], 0u);
    EXPECT_EQ(heard[3], 1u);
    EXPECT_EQ(heard[4], 1u);
    EXPECT_EQ(heard[5], 2u);
}

}  // namespace

TAVRIN_REGISTER_COMPONENT(PhysicsStepProbe);
