#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/Core/GameObject.h"
#include "engine/Core/Runtime.h"

using namespace Engine;

namespace {

// The world pose worked out from the local values up the chain, with nothing kept: what a
// transform's world values must equal after any change.
struct Pose {
    Vector3 position, scale;
    Quaternion rotation;
};
Pose FromChain(const Transform& t) {
    Pose pose{t.LocalPosition(), t.LocalScale(), t.LocalRotation()};
    for (const Transform* p = t.Parent(); p != nullptr; p = p->Parent()) {
        pose.position = p->LocalRotation() * Vector3::Scale(p->LocalScale(), pose.position) +
                        p->LocalPosition();
        pose.rotation = p->LocalRotation() * pose.rotation;
        pose.scale = Vector3::Scale(p->LocalScale(), pose.scale);
    }
    return pose;
}

// A local point carried up the chain one parent at a time.
Vector3 PointFromChain(const Transform& t, Vector3 point) {
    for (const Transform* p = &t; p != nullptr; p = p->Parent())
        point = p->LocalRotation() * Vector3::Scale(p->LocalScale(), point) + p->LocalPosition();
    return point;
}

void ExpectNear(const Vector3& actual, const Vector3& expected, const std::string& what) {
    EXPECT_NEAR(actual.x, expected.x, 1e-4f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-4f) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-4f) << what;
}

// Root > Arm > Hand > Finger, and Other beside it, each placed, turned and scaled.
struct Tree {
    Runtime runtime;
    Handle<GameObject> root, arm, hand, finger, other;
    Tree() {
        root = runtime.CreateObject("Root");
        arm = runtime.CreateObject("Arm", &root->transform);
        hand = runtime.CreateObject("Hand", &arm->transform);
        finger = runtime.CreateObject("Finger", &hand->transform);
        other = runtime.CreateObject("Other");
        int i = 1;
        for (GameObject* o : All()) {
            o->transform.SetLocalPosition(Vector3(float(i), 0.5f * i, -1.0f * i));
            o->transform.SetLocalEulerAngles(Vector3(10.0f * i, 25.0f * i, 0));
            o->transform.SetLocalScale(Vector3(1.0f + 0.1f * i, 1, 1));
            ++i;
        }
    }
    std::vector<GameObject*> All() {
        std::vector<GameObject*> all;
        for (Handle<GameObject>* h : {&root, &arm, &hand, &finger, &other}) {
            if (h->Alive())
                all.push_back(h->Get());
        }
        return all;
    }
    // Reads every world value, so that each is kept before the change under test.
    void ReadAll() {
        for (GameObject* o : All()) {
            o->transform.Position();
            o->transform.Rotation();
            o->transform.LossyScale();
            o->transform.LocalToWorldMatrix();
        }
    }
    void ExpectCurrent(const std::string& when) {
        for (GameObject* o : All()) {
            const Transform& t = o->transform;
            const Pose pose = FromChain(t);
            const std::string what = when + ": " + o->name;
            ExpectNear(t.Position(), pose.position, what + " position");
            ExpectNear(t.LossyScale(), pose.scale, what + " scale");
            const Vector3 ahead(0.3f, -0.2f, 1.0f);
            ExpectNear(t.Rotation() * ahead, pose.rotation * ahead, what + " rotation");
            // The matrix carries a point as the chain does.
            const Vector3 point(0.7f, 1.1f, -0.4f);
            ExpectNear(t.LocalToWorldMatrix().MultiplyPoint3x4(point), PointFromChain(t, point),
                       what + " matrix");
        }
    }
};

struct Change {
    const char* name;
    std::function<void(Tree&)> apply;
};

}  // namespace

// Every change that moves a transform, one of its ancestors or its place in the tree reaches
// the world values read next, though each was kept just before.
TEST(TransformCache, WorldValuesFollowEveryChangeUpTheChain) {
    const std::vector<Change> changes = {
        {"root moved",
         [](Tree& t) {
             t.root->transform.SetLocalPosition({5, -2, 7});
         }},
        {"arm turned",
         [](Tree& t) {
             t.arm->transform.SetLocalEulerAngles({0, 80, 30});
         }},
        {"arm scaled",
         [](Tree& t) {
             t.arm->transform.SetLocalScale({2, 0.5f, 3});
         }},
        {"hand placed in the world",
         [](Tree& t) {
             t.hand->transform.SetPosition({1, 2, 3});
         }},
        {"hand turned in the world",
         [](Tree& t) { t.hand->transform.SetRotation(Quaternion::Euler(0, 45, 0)); }},
        {"root rotated by a turn",
         [](Tree& t) {
             t.root->transform.Rotate({0, 30, 0});
         }},
        {"arm translated",
         [](Tree& t) {
             t.arm->transform.Translate({0, 0, 2});
         }},
        {"hand moved under other, world pose kept",
         [](Tree& t) { t.hand->transform.SetParent(&t.other->transform); }},
        {"hand moved under other, local pose kept",
         [](Tree& t) { t.hand->transform.SetParent(&t.other->transform, false); }},
        {"arm taken out of the tree", [](Tree& t) { t.arm->transform.SetParent(nullptr, false); }},
        {"other put above root",
         [](Tree& t) { t.root->transform.SetParent(&t.other->transform, false); }},
        {"finger moved, then its parent",
         [](Tree& t) {
             t.finger->transform.SetLocalPosition({0, 1, 0});
             t.hand->transform.SetLocalPosition({0, 0, 4});
         }},
        {"hand destroyed with its finger", [](Tree& t) { t.runtime.DestroyImmediate(*t.hand); }},
        {"arm's new child, then arm moved",
         [](Tree& t) {
             Handle<GameObject> extra = t.runtime.CreateObject("Extra", &t.arm->transform);
             extra->transform.Position();
             t.arm->transform.SetLocalPosition({9, 9, 9});
             ExpectNear(extra->transform.Position(), FromChain(extra->transform).position, "extra");
         }},
    };
    for (const Change& change : changes) {
        Tree tree;
        tree.ReadAll();
        tree.ExpectCurrent(std::string("before ") + change.name);
        change.apply(tree);
        tree.ExpectCurrent(change.name);
        // A second change after the values were read again is seen as well.
        tree.ReadAll();
        if (tree.root.Alive())
            tree.root->transform.SetLocalPosition({-3, 1, 2});
        if (tree.other.Alive())
            tree.other->transform.SetLocalEulerAngles({0, -60, 0});
        tree.ExpectCurrent(std::string(change.name) + ", then root and other moved");
    }
}

// A subtree moved away no longer follows its old parent; reading a child before its parent
// keeps nothing stale for the parent.
TEST(TransformCache, AReparentedSubtreeFollowsOnlyItsNewParent) {
    Tree tree;
    tree.finger->transform.Position();
    tree.hand->transform.SetParent(&tree.other->transform);
    const Vector3 before = tree.finger->transform.Position();
    tree.arm->transform.SetLocalPosition({100, 0, 0});
    ExpectNear(tree.finger->transform.Position(), before, "after the old parent moved");
    tree.other->transform.SetLocalPosition({0, 100, 0});
    tree.ExpectCurrent("after the new parent moved");
}

namespace {

// The world values worked out afresh by the formulas the transform uses, in the same order:
// a kept value must equal these to the bit.
Quaternion FreshRotation(const Transform& t) {
    return t.Parent() == nullptr ? t.LocalRotation()
                                 : FreshRotation(*t.Parent()) * t.LocalRotation();
}
Vector3 FreshScale(const Transform& t) {
    return t.Parent() == nullptr ? t.LocalScale()
                                 : Vector3::Scale(FreshScale(*t.Parent()), t.LocalScale());
}
Matrix4x4 FreshMatrix(const Transform& t) {
    const Matrix4x4 local = Matrix4x4::TRS(t.LocalPosition(), t.LocalRotation(), t.LocalScale());
    return t.Parent() == nullptr ? local : FreshMatrix(*t.Parent()) * local;
}
Vector3 FreshPosition(const Transform& t) {
    return t.Parent() == nullptr ? t.LocalPosition()
                                 : PointFromChain(*t.Parent(), t.LocalPosition());
}
const Transform& FreshRoot(const Transform& t) {
    return t.Parent() == nullptr ? t : FreshRoot(*t.Parent());
}

void ExpectExact(Tree& tree, const std::string& when) {
    for (GameObject* o : tree.All()) {
        Transform& t = o->transform;
        const std::string what = when + ": " + o->name;
        EXPECT_EQ(t.Position(), FreshPosition(t)) << what << " position";
        EXPECT_EQ(t.Rotation(), FreshRotation(t)) << what << " rotation";
        EXPECT_EQ(t.LossyScale(), FreshScale(t)) << what << " scale";
        EXPECT_EQ(t.LocalToWorldMatrix(), FreshMatrix(t)) << what << " matrix";
        EXPECT_EQ(&t.Root(), &FreshRoot(t)) << what << " root";
    }
}

}  // namespace

// A root's change leaves the values kept below it in place, to be found stale when read; each
// pattern of reads and changes of a body moved every step ends with every value as a fresh
// walk gives it, to the bit, and with the right root.
TEST(TransformCache, KeptValuesEqualAFreshWalkToTheBit) {
    const std::vector<Change> changes = {
        {"root moved again and again, the finger read between",
         [](Tree& t) {
             for (int i = 0; i < 5; ++i) {
                 t.root->transform.SetPositionAndRotation(Vector3(0.1f * i, 0, 1.0f * i),
                                                          Quaternion::Euler(0, 7.0f * i, 2));
                 t.finger->transform.Position();
                 t.hand->transform.LocalToWorldMatrix();
             }
         }},
        {"root moved, then the arm below it",
         [](Tree& t) {
             t.root->transform.SetLocalPosition({3, 0, 0});
             t.finger->transform.Rotation();
             t.arm->transform.SetLocalEulerAngles({0, 15, 0});
         }},
        {"one value read after the root moved, the others kept from before",
         [](Tree& t) {
             t.root->transform.SetLocalScale({2, 2, 2});
             t.finger->transform.Position();
         }},
        {"hand moved from one moving root to the other",
         [](Tree& t) {
             t.root->transform.SetLocalPosition({1, 1, 1});
             t.other->transform.SetLocalPosition({-1, 0, 4});
             t.finger->transform.LocalToWorldMatrix();
             t.hand->transform.SetParent(&t.other->transform);
             t.finger->transform.Position();
             t.other->transform.SetLocalEulerAngles({0, 90, 0});
             t.root->transform.SetLocalEulerAngles({0, -90, 0});
         }},
        {"arm taken out of the tree, then moved as a root",
         [](Tree& t) {
             t.arm->transform.SetParent(nullptr);
             t.finger->transform.Position();
             t.arm->transform.SetLocalPosition({0, 5, 0});
             t.root->transform.SetLocalPosition({0, -5, 0});
         }},
        {"root put under other, then both moved",
         [](Tree& t) {
             t.root->transform.SetParent(&t.other->transform, false);
             t.finger->transform.Rotation();
             t.other->transform.SetLocalPosition({2, 2, 2});
             t.root->transform.SetLocalPosition({4, 0, 0});
         }},
        {"hand destroyed while the root moves",
         [](Tree& t) {
             t.root->transform.SetLocalPosition({6, 0, 0});
             t.runtime.DestroyImmediate(*t.hand);
             t.root->transform.SetLocalPosition({7, 0, 0});
         }},
    };
    for (const Change& change : changes) {
        Tree tree;
        tree.ReadAll();
        change.apply(tree);
        ExpectExact(tree, change.name);
        tree.ReadAll();
        if (tree.root.Alive())
            tree.root->transform.Rotate({0, 11, 0});
        ExpectExact(tree, std::string(change.name) + ", then root turned");
    }
}

namespace {

// Moves a body every physics step and every frame, as a rider's body is moved.
class Mover : public Component {
    TAVRIN_COMPONENT(Mover, Component)
public:
    Transform* body = nullptr;
    int steps = 0;

protected:
    void FixedUpdate() override {
        ++steps;
        body->SetPositionAndRotation(Vector3(0.25f * steps, 0.01f * steps, 0),
                                     Quaternion::Euler(0, 3.0f * steps, 0));
    }
    void Update() override { body->Rotate({0.5f, 0, 0}); }
};

// Reads its world values in each frame call, before and after the mover's.
class Reader : public Component {
    TAVRIN_COMPONENT(Reader, Component)
public:
    int mismatches = 0;
    int reads = 0;

protected:
    void FixedUpdate() override { Check(); }
    void Update() override { Check(); }
    void LateUpdate() override { Check(); }

private:
    void Check() {
        ++reads;
        const Transform& t = *transform;
        if (t.Position() != FreshPosition(t) || t.Rotation() != FreshRotation(t) ||
            t.LocalToWorldMatrix() != FreshMatrix(t))
            ++mismatches;
    }
};

}  // namespace

// Through the frame loop: a body moved every step with a reader deep in its tree, whose
// object comes before the mover's, so each move falls between two of its reads.
TEST(TransformCache, AReaderBelowABodyMovedEveryStepReadsFreshValues) {
    Tree tree;
    Handle<Reader> reader = tree.finger->AddComponent<Reader>();
    Handle<Mover> mover = tree.runtime.CreateObject("Driver")->AddComponent<Mover>();
    mover->body = &tree.root->transform;
    tree.runtime.RunFrames(30);
    EXPECT_GE(mover->steps, 20);
    EXPECT_GE(reader->reads, 80);
    EXPECT_EQ(reader->mismatches, 0);
}
