// The order of the per-frame calls as objects and components come and go: every pass visits
// the live components in the order a walk of the objects in creation order, and of each
// object's components in the order they were added, gives.
#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "Recorder.h"

using namespace Engine;

namespace {

// Adds what its world asks for from inside its own Update, once.
class UpdateAdder : public Component {
    TAVRIN_COMPONENT(UpdateAdder, Component)
public:
    std::function<void()> addition;

protected:
    void Update() override {
        if (addition)
            std::exchange(addition, {})();
    }
};

// Has no per-frame call: never in a phase list.
class Quiet : public Component {
    TAVRIN_COMPONENT(Quiet, Component)
};

struct PhaseWorld {
    Journal journal;
    Runtime runtime;
    // Every object the case made, in the order it was made.
    std::vector<Handle<GameObject>> made;

    PhaseWorld() { runtime.Clock().fixedDeltaTime = runtime.FrameTime(); }

    GameObject& Make(const std::string& name, GameObject* parent = nullptr) {
        made.push_back(runtime.CreateObject(name, parent ? &parent->transform : nullptr));
        return *made.back();
    }
    Recorder& Record(GameObject& object, const std::string& label) {
        Handle<Recorder> r = object.AddComponent<Recorder>();
        r->journal = &journal;
        r->label = label;
        return *r;
    }
    GameObject& Find(const std::string& name) {
        for (const auto& object : made) {
            if (object && object->name == name)
                return *object;
        }
        throw std::runtime_error("no object " + name);
    }
    Recorder& Get(const std::string& label) {
        for (const auto& object : made) {
            if (!object)
                continue;
            for (const auto& c : object->Components()) {
                auto* r = dynamic_cast<Recorder*>(c.get());
                if (r != nullptr && !r->IsDestroyed() && r->label == label)
                    return *r;
            }
        }
        throw std::runtime_error("no recorder " + label);
    }

    // The labels a walk of every object and its components gives, live ones only.
    std::vector<std::string> WalkOrder() const {
        std::vector<std::string> labels;
        for (const auto& object : made) {
            if (!object || !object->ActiveInHierarchy())
                continue;
            for (const auto& c : object->Components()) {
                auto* r = dynamic_cast<Recorder*>(c.get());
                if (r != nullptr && !r->IsDestroyed() && r->Enabled())
                    labels.push_back(r->label);
            }
        }
        return labels;
    }
    // The labels that received `call` since the journal was last cleared, in call order.
    std::vector<std::string> Called(const std::string& call) const {
        std::vector<std::string> labels;
        const std::string suffix = "." + call;
        for (const std::string& entry : journal.entries) {
            if (entry.ends_with(suffix))
                labels.push_back(entry.substr(0, entry.size() - suffix.size()));
        }
        return labels;
    }
    // One frame: each pass calls what was live before it, in walk order.
    void StepAndCheck(const std::string& when) {
        const std::vector<std::string> expected = WalkOrder();
        journal.Clear();
        runtime.Step();
        for (const char* call : {"FixedUpdate", "Update", "LateUpdate"})
            EXPECT_EQ(Called(call), expected) << call << " " << when;
    }
};

using Change = std::function<void(PhaseWorld&)>;

struct PhaseCase {
    const char* name;
    Change change;
};

// Three objects a, b, c with two recorders each, and a quiet component on b.
void Populate(PhaseWorld& w) {
    for (const char* name : {"a", "b", "c"}) {
        GameObject& object = w.Make(name);
        w.Record(object, std::string(name) + "1");
        if (std::string(name) == "b")
            object.AddComponent<Quiet>();
        w.Record(object, std::string(name) + "2");
    }
}

const PhaseCase Cases[] = {
    {"added to the first object", [](PhaseWorld& w) { w.Record(w.Find("a"), "a3"); }},
    {"added to a middle object, then a new object",
     [](PhaseWorld& w) {
         w.Record(w.Find("b"), "b3");
         w.Record(w.Make("d"), "d1");
         w.Record(w.Find("a"), "a3");
     }},
    {"a child made before its parent",
     [](PhaseWorld& w) {
         GameObject& child = w.Make("child");
         w.Record(child, "child1");
         GameObject& parent = w.Make("parent");
         w.Record(parent, "parent1");
         child.transform.SetParent(&parent.transform, false);
     }},
    {"disabled and enabled again",
     [](PhaseWorld& w) {
         w.Get("b1").SetEnabled(false);
         w.Get("a2").SetEnabled(false);
         w.Get("a2").SetEnabled(true);
     }},
    {"object deactivated", [](PhaseWorld& w) { w.Find("b").SetActive(false); }},
    {"object deactivated, then more added to it and activated",
     [](PhaseWorld& w) {
         w.Find("b").SetActive(false);
         w.Record(w.Find("b"), "b3");
         w.Record(w.Find("a"), "a3");
         w.Find("b").SetActive(true);
     }},
    {"component destroyed, another added to its object",
     [](PhaseWorld& w) {
         w.runtime.Destroy(w.Get("b1"));
         w.runtime.Step();
         w.Record(w.Find("b"), "b3");
     }},
    {"object destroyed at the end of a frame",
     [](PhaseWorld& w) {
         w.runtime.Destroy(w.Find("b"));
         w.runtime.Step();
         w.Record(w.Make("d"), "d1");
         w.Record(w.Find("a"), "a3");
     }},
    {"object destroyed at once",
     [](PhaseWorld& w) {
         w.runtime.DestroyImmediate(w.Find("a"));
         w.Record(w.Find("c"), "c3");
     }},
    {"added to an older object from inside an Update",
     [](PhaseWorld& w) {
         Handle<UpdateAdder> adder = w.Find("c").AddComponent<UpdateAdder>();
         adder->addition = [&w] {
             w.Record(w.Find("a"), "a3");
             w.Record(w.Make("d"), "d1");
         };
         // Started this frame, adds during it: what it adds is called from the next one.
         w.StepAndCheck("while adding");
     }},
    {"destroyed from inside an Update, added after",
     [](PhaseWorld& w) {
         Handle<UpdateAdder> adder = w.Find("c").AddComponent<UpdateAdder>();
         adder->addition = [&w] {
             w.runtime.DestroyImmediate(w.Find("b"));
             w.Record(w.Find("a"), "a3");
         };
         w.runtime.Step();
     }},
};

class PhaseOrder : public ::testing::TestWithParam<PhaseCase> {};

TEST_P(PhaseOrder, EveryPassFollowsObjectAndComponentOrder) {
    PhaseWorld w;
    Populate(w);
    w.StepAndCheck("after the first frame");
    GetParam().change(w);
    w.StepAndCheck("after the change");
    w.StepAndCheck("a frame later");
}

INSTANTIATE_TEST_SUITE_P(Changes, PhaseOrder, ::testing::ValuesIn(Cases), [](const auto& info) {
    std::string name;
    for (char ch : std::string(info.param.name))
        name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
    return name;
});

// Many objects made and destroyed over many frames, in a mixed order, keep the order.
TEST(PhaseOrderChurn, ObjectsComingAndGoingOverManyFrames) {
    PhaseWorld w;
    for (int frame = 0; frame < 30; ++frame) {
        GameObject& object = w.Make("o" + std::to_string(frame));
        w.Record(object, "o" + std::to_string(frame) + ".1");
        // Older objects get more, some go at the frame's end.
        if (frame % 3 == 0 && w.made[frame / 2])
            w.Record(*w.made[frame / 2], "late" + std::to_string(frame));
        if (frame % 4 == 1 && w.made[frame - 1])
            w.runtime.Destroy(*w.made[frame - 1]);
        w.StepAndCheck("frame " + std::to_string(frame));
    }
}

}  // namespace
