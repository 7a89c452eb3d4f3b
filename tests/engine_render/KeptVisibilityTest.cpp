#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/Render/Camera.h"
#include "engine/Render/LODGroup.h"
#include "engine/Render/Renderer.h"

using namespace Engine;

namespace {

// The visibility rule worked out afresh: each camera asked on its own, each group's level
// worked out for the question.
bool FreshlyVisible(const Renderer& renderer) {
    for (const Camera* camera : Camera::AllCameras()) {
        if (renderer.IsVisibleFrom(*camera))
            return true;
    }
    return false;
}

// What a change is made to: a camera at the origin looking along +z (far plane at 100), and
// a rider 10 m ahead whose group shows a fine body near and a coarse one far off.
struct Scene {
    Runtime& runtime;
    Handle<Camera> camera;
    Handle<GameObject> rider;
    Handle<LODGroup> group;
    Handle<Renderer> fine, coarse;
};

// Asks in its Update, makes the change, asks again in the same frame; asks once more in the
// next frame's Update; each answer of the watched renderer is checked against a fresh one.
class VisibilityAsker : public Component {
    TAVRIN_COMPONENT(VisibilityAsker, Component)
public:
    static void Reflect(TypeBuilder<VisibilityAsker>&) {}
    std::function<void()> change;
    Handle<Renderer> watched;
    // Asked together with the watched one.
    Handle<Renderer> fine, coarse;
    std::vector<bool> answers;
    int mismatches = 0;

protected:
    void Update() override {
        Ask();
        if (change) {
            change();
            change = nullptr;
            Ask();
        }
    }

private:
    void Ask() {
        const Renderer* renderer = watched.Get();
        const bool fresh = renderer != nullptr && FreshlyVisible(*renderer);
        const Renderer* set[] = {renderer, fine.Get(), coarse.Get()};
        const bool alone = renderer != nullptr && renderer->IsVisible();
        const Renderer* one[] = {renderer};
        if (alone != fresh || Renderer::AnyVisible(one) != fresh)
            ++mismatches;
        // A set answers as its members asked one by one.
        const bool anyFresh = std::any_of(std::begin(set), std::end(set), [](const Renderer* r) {
            return r != nullptr && FreshlyVisible(*r);
        });
        if (Renderer::AnyVisible(set) != anyFresh)
            ++mismatches;
        answers.push_back(alone);
    }
};

Scene MakeScene(Runtime& runtime) {
    Scene scene{runtime, {}, {}, {}, {}, {}};
    auto cameraObject = runtime.CreateObject("Main Camera");
    scene.camera = cameraObject->AddComponent<Camera>();
    scene.camera->farClipPlane = 100.0f;
    scene.rider = runtime.CreateObject("Rider");
    scene.rider->transform.SetPosition({0, 0, 10});
    scene.fine = runtime.CreateObject("Fine", &scene.rider->transform)->AddComponent<Renderer>();
    scene.coarse =
        runtime.CreateObject("Coarse", &scene.rider->transform)->AddComponent<Renderer>();
    scene.group = scene.rider->AddComponent<LODGroup>();
    scene.group->lods = {{0.05f, {scene.fine}}, {0.01f, {scene.coarse}}};
    return scene;
}

// Every change a kept answer depends on, made between two questions of one frame: the second
// question, and the next frame's, give the answer a fresh computation gives.
TEST(KeptVisibility, EveryChangeBetweenQuestionsGivesTheFreshAnswer) {
    struct Case {
        const char* what;
        bool watchCoarse;  // else the fine body
        bool before, after;
        std::function<void(Scene&)> setUp;  // before the first frame
        std::function<void(Scene&)> change;
    };
    const auto none = [](Scene&) {};
    const Case cases[] = {
        {"the camera moves past", false, true, false, none,
         [](Scene& s) {
             s.camera->transform->SetPosition({0, 0, 30});
         }},
        {"the camera turns round", false, true, false, none,
         [](Scene& s) {
             s.camera->transform->SetRotation(Quaternion::Euler({0, 180, 0}));
         }},
        {"the field of view narrows", false, true, false,
         [](Scene& s) {
             s.rider->transform.SetPosition({3, 0, 10});
         },
         [](Scene& s) { s.camera->fieldOfView = 10.0f; }},
        {"the far plane comes in", false, true, false, none,
         [](Scene& s) { s.camera->farClipPlane = 5.0f; }},
        {"a narrow screen", false, true, false,
         [](Scene& s) {
             s.rider->transform.SetPosition({3, 0, 10});
         },
         [](Scene& s) {
             s.camera->pixelSize = {100.0f, 1000.0f};
         }},
        {"the culling mask drops the layer", false, true, false, none,
         [](Scene& s) { s.camera->cullingMask = ~1; }},
        {"the camera switched off", false, true, false, none,
         [](Scene& s) { s.camera->SetEnabled(false); }},
        {"the camera destroyed and one looking away made", false, true, false, none,
         [](Scene& s) {
             s.runtime.DestroyImmediate(*s.camera->gameObject);
             s.camera = s.runtime.CreateObject("Away")->AddComponent<Camera>();
             s.camera->transform->SetRotation(Quaternion::Euler({0, 180, 0}));
         }},
        {"a second camera made that sees it", false, false, true,
         [](Scene& s) {
             s.rider->transform.SetPosition({0, 0, -10});
         },
         [](Scene& s) {
             auto back = s.runtime.CreateObject("Back")->AddComponent<Camera>();
             back->transform->SetRotation(Quaternion::Euler({0, 180, 0}));
         }},
        {"the renderer moves behind", false, true, false, none,
         [](Scene& s) {
             s.fine->transform->SetLocalPosition({0, 0, -30});
         }},
        {"its bounds move", false, true, false, none,
         [](Scene& s) {
             s.fine->localBounds = Bounds({0, 0, -30}, Vector3::one);
         }},
        {"its layer is one the camera does not draw", false, true, false,
         [](Scene& s) { s.camera->cullingMask = ~(1 << 6); },
         [](Scene& s) { s.fine->gameObject->layer = 6; }},
        {"the renderer switched off", false, true, false, none,
         [](Scene& s) { s.fine->SetEnabled(false); }},
        {"its object made inactive", false, true, false, none,
         [](Scene& s) { s.fine->gameObject->SetActive(false); }},
        {"the rider rides off: the coarse level shows", true, false, true, none,
         [](Scene& s) {
             s.rider->transform.SetPosition({0, 0, 60});
         }},
        {"the group forced to its coarse level", false, true, false, none,
         [](Scene& s) { s.group->ForceLOD(1); }},
        // Nothing of the fine body's own changes: only the group's size.
        {"the other level's body grows", false, false, true,
         [](Scene& s) {
             s.rider->transform.SetPosition({0, 0, 60});
         },
         [](Scene& s) { s.coarse->localBounds = Bounds(Vector3::zero, Vector3::one * 10.0f); }},
        {"the group switched off", true, false, true, none,
         [](Scene& s) { s.group->SetEnabled(false); }},
        {"the group no longer lists it", true, false, true, none,
         [](Scene& s) { s.group->lods[1].renderers.clear(); }},
        {"the group's transitions move", false, true, false, none,
         [](Scene& s) { s.group->lods[0].screenRelativeTransitionHeight = 0.5f; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Runtime runtime;
        Scene scene = MakeScene(runtime);
        c.setUp(scene);
        auto asker = runtime.CreateObject("Asker")->AddComponent<VisibilityAsker>();
        asker->watched = c.watchCoarse ? scene.coarse : scene.fine;
        asker->fine = scene.fine;
        asker->coarse = scene.coarse;
        runtime.Step();  // asked before the change, across a frame
        asker->change = [&] { c.change(scene); };
        runtime.Step();
        runtime.Step();
        EXPECT_EQ(asker->mismatches, 0);
        ASSERT_EQ(asker->answers.size(), 4u);
        EXPECT_EQ(asker->answers[0], c.before);
        EXPECT_EQ(asker->answers[1], c.before) << "the frame's first question";
        EXPECT_EQ(asker->answers[2], c.after) << "asked again in the frame of the change";
        EXPECT_EQ(asker->answers[3], c.after) << "the next frame";
    }
}

// The world box is the one the corners each carried by the world matrix give, grown corner by
// corner, to the bit.
TEST(KeptVisibility, TheWorldBoxIsTheBoxOfTheCarriedCornersToTheBit) {
    Runtime runtime;
    std::mt19937 random(7);
    std::uniform_real_distribution<float> spread(-50.0f, 50.0f), turn(-180.0f, 180.0f),
        scale(-3.0f, 3.0f);
    auto parent = runtime.CreateObject("Parent");
    auto renderer = runtime.CreateObject("Part", &parent->transform)->AddComponent<Renderer>();
    for (int i = 0; i < 200; ++i) {
        SCOPED_TRACE(i);
        parent->transform.SetPositionAndRotation(
            {spread(random), spread(random), spread(random)},
            Quaternion::Euler({turn(random), turn(random), 0}));
        parent->transform.SetLocalScale({scale(random), scale(random), scale(random)});
        renderer->transform->SetLocalPosition({spread(random), 0, spread(random)});
        renderer->transform->SetLocalRotation(Quaternion::Euler({0, turn(random), turn(random)}));
        renderer->localBounds = Bounds({spread(random), spread(random), spread(random)},
                                       {scale(random), scale(random), scale(random)});
        const Matrix4x4& m = renderer->transform->LocalToWorldMatrix();
        const Vector3 min = renderer->localBounds.min(), max = renderer->localBounds.max();
        Bounds expected(m.MultiplyPoint3x4(min), Vector3::zero);
        for (int corner = 1; corner < 8; ++corner)
            expected.Encapsulate(
                m.MultiplyPoint3x4({(corner & 1) ? max.x : min.x, (corner & 2) ? max.y : min.y,
                                    (corner & 4) ? max.z : min.z}));
        const Bounds box = renderer->WorldBounds();
        ASSERT_EQ(std::memcmp(&box, &expected, sizeof box), 0);
    }
}

}  // namespace

TAVRIN_REGISTER_COMPONENT(VisibilityAsker);
