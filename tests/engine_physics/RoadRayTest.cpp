// Riders casting down at the road every physics step, as the race's riders do, through the
// frame loop: the road is found under each moving rider, the riders' own shapes follow them
// (those that stop included), and a layer changed between steps is seen by the next ray.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/Physics/BoxCollider.h"
#include "engine/Physics/CapsuleCollider.h"
#include "engine/Physics/MeshCollider.h"
#include "engine/Physics/Physics.h"
#include "engine/Physics/SphereCollider.h"

using namespace Engine;

namespace {

constexpr int RiderLayer = 3, HiddenLayer = 5, RoadLayer = 9, TerrainLayer = 11, ConeLayer = 17;
constexpr int GroundMask = Physics::LayerMask(RoadLayer, TerrainLayer);

// The road's surface: rising along z and tilted across.
float RoadHeight(float x, float z) {
    return 0.05f * z + 0.02f * x;
}

// Rides along z each physics step, then casts down from above its wheel at the road and down
// at its own body, as a rider places itself.
class RoadProbe : public Component {
    TAVRIN_COMPONENT(RoadProbe, Component)
public:
    static void Reflect(TypeBuilder<RoadProbe>&) {}
    Vector3 step = Vector3::zero;
    Transform* body = nullptr;
    // Flip the body between the rider layer and another every frame.
    bool flipLayer = false;
    int steps = 0, roadMisses = 0, roadWrong = 0, bodySeen = 0, bodyWrong = 0;

protected:
    void Update() override {
        if (flipLayer)
            body->gameObject->layer =
                body->gameObject->layer == RiderLayer ? HiddenLayer : RiderLayer;
    }
    void FixedUpdate() override {
        ++steps;
        transform->SetPosition(transform->Position() + step);
        PhysicsWorld& physics = gameObject->Owner().Physics();
        const Vector3 at = transform->Position();
        const auto road =
            physics.Raycast(Ray(at + Vector3(0, 2.5f, 0), Vector3::down), 100.0f, GroundMask);
        if (!road)
            ++roadMisses;
        else if (std::fabs(road->point.y - RoadHeight(at.x, at.z)) > 1e-3f)
            ++roadWrong;
        // The body's top, 1.5 above the road, when its layer is asked for.
        const auto top = physics.Raycast(Ray(at + Vector3(0, 5, 0), Vector3::down), 100.0f,
                                         Physics::LayerMask(RiderLayer));
        const bool expected = body->gameObject->layer == RiderLayer;
        if (top.has_value() != expected || (top && std::fabs(top->point.y - (at.y + 1.5f)) > 1e-3f))
            ++bodyWrong;
        bodySeen += top.has_value() ? 1 : 0;
    }
};

struct RoadRays : ::testing::Test {
    Runtime runtime;

    void SetUp() override {
        // Four road pieces of 25 m end to end, 8 m wide; the ground a metre under them.
        for (int piece = 0; piece < 4; ++piece) {
            Handle<GameObject> object = runtime.CreateObject("Road");
            object->layer = RoadLayer;
            auto mesh = object->AddComponent<MeshCollider>();
            const float z0 = 25.0f * piece, z1 = z0 + 25.0f;
            mesh->vertices = {{-4, RoadHeight(-4, z0), z0},
                              {4, RoadHeight(4, z0), z0},
                              {4, RoadHeight(4, z1), z1},
                              {-4, RoadHeight(-4, z1), z1}};
            mesh->triangles = {0, 2, 1, 0, 3, 2};
            mesh->Refresh();
        }
        Handle<GameObject> terrain = runtime.CreateObject("Terrain");
        terrain->layer = TerrainLayer;
        terrain->transform.SetPosition({0, -2, 50});
        auto ground = terrain->AddComponent<BoxCollider>();
        ground->size = {40, 2, 120};
        ground->Refresh();
    }

    // A rider at (x, z) on the road: a body capsule, two wheels and a draft trigger behind.
    RoadProbe& Rider(float x, float z, const Vector3& step) {
        Handle<GameObject> root = runtime.CreateObject("Rider");
        root->transform.SetPosition({x, RoadHeight(x, z), z});
        Handle<GameObject> body = runtime.CreateObject("Body", &root->transform);
        body->layer = RiderLayer;
        body->transform.SetLocalPosition({0, 0.9f, 0});
        auto capsule = body->AddComponent<CapsuleCollider>();
        capsule->radius = 0.3f;
        capsule->height = 1.2f;
        capsule->Refresh();
        for (float along : {-0.5f, 0.5f}) {
            Handle<GameObject> wheel = runtime.CreateObject("Wheel", &root->transform);
            wheel->layer = RiderLayer;
            wheel->transform.SetLocalPosition({0, 0.35f, along});
            auto tyre = wheel->AddComponent<SphereCollider>();
            tyre->radius = 0.35f;
            tyre->Refresh();
        }
        Handle<GameObject> cone = runtime.CreateObject("Cone", &root->transform);
        cone->layer = ConeLayer;
        cone->transform.SetLocalPosition({0, 0.8f, -2});
        auto draft = cone->AddComponent<SphereCollider>();
        draft->isTrigger = true;
        draft->radius = 1.5f;
        draft->Refresh();
        auto probe = root->AddComponent<RoadProbe>();
        probe->step = step;
        probe->body = &body->transform;
        return *probe;
    }
};

TEST_F(RoadRays, MovingRidersFindTheRoadAndTheirOwnShapesEveryStep) {
    std::vector<RoadProbe*> riders;
    // A bunch riding side by side and nose to tail, one standing still, one drifting across.
    for (int i = 0; i < 12; ++i)
        riders.push_back(&Rider(-3.0f + 0.5f * static_cast<float>(i % 12), 2.0f * (i % 4),
                                {0, 0, 0.2f + 0.01f * static_cast<float>(i)}));
    RoadProbe& still = Rider(1.0f, 50.0f, Vector3::zero);
    RoadProbe& drifting = Rider(-3.5f, 10.0f, {0.03f, 0, 0.25f});
    RoadProbe& flipping = Rider(2.0f, 30.0f, {0, 0, 0.1f});
    flipping.flipLayer = true;
    riders.insert(riders.end(), {&still, &drifting, &flipping});
    runtime.RunUntil([&] { return still.steps >= 120; }, 1000);
    for (RoadProbe* rider : riders) {
        SCOPED_TRACE("rider now at z " + std::to_string(rider->transform->Position().z));
        EXPECT_GE(rider->steps, 120);
        EXPECT_EQ(rider->roadMisses, 0);
        EXPECT_EQ(rider->roadWrong, 0);
        EXPECT_EQ(rider->bodyWrong, 0);
    }
    // The riders went a long way from where they started, the one standing still did not.
    EXPECT_GT(riders.front()->transform->Position().z, 20.0f);
    EXPECT_EQ(still.transform->Position(), Vector3(1.0f, RoadHeight(1.0f, 50.0f), 50.0f));
    EXPECT_EQ(still.bodySeen, still.steps);
    // The flipped body was seen on the steps it was on the rider layer, and only those.
    EXPECT_GT(flipping.bodySeen, 0);
    EXPECT_LT(flipping.bodySeen, flipping.steps);
}

}  // namespace

TAVRIN_REGISTER_COMPONENT(RoadProbe);
