#include <gtest/gtest.h>

#include "Recorder.h"

using namespace Engine;

namespace {

struct ObjectModel : ::testing::Test {
    Journal journal;  // outlives the runtime, which still calls OnDisable at teardown
    Runtime runtime;

    Handle<Recorder> AddRecorder(GameObject& object, const std::string& label) {
        Handle<Recorder> r = object.AddComponent<Recorder>();
        r->journal = &journal;
        r->label = label;
        return r;
    }
};

// Filters the journal to entries that name one of the given calls.
std::vector<std::string> Only(const Journal& journal, const std::vector<std::string>& calls) {
    std::vector<std::string> out;
    for (const std::string& entry : journal.entries) {
        for (const std::string& call : calls) {
            if (entry.ends_with("." + call))
                out.push_back(entry);
        }
    }
    return out;
}

}  // namespace

TEST_F(ObjectModel, FrameCallsRunInTheDocumentedOrder) {
    runtime.Clock().fixedDeltaTime = 1.0f / 60.0f;
    Handle<GameObject> a = runtime.CreateObject("A");
    Handle<GameObject> b = runtime.CreateObject("B");
    // Awake and OnEnable come while adding (journal is set after AddComponent returns).
    Handle<Recorder> ra = a->AddComponent<Recorder>();
    ra->journal = &journal;
    ra->label = "a";
    AddRecorder(*b, "b");
    runtime.AtEndOfFrame([this] { journal.Add("endOfFrame"); });
    runtime.Step();
    EXPECT_EQ(journal.entries,
              (std::vector<std::string>{"a.Start", "b.Start", "a.FixedUpdate", "b.FixedUpdate",
                                        "a.Update", "b.Update", "a.LateUpdate", "b.LateUpdate",
                                        "endOfFrame"}));
}

TEST_F(ObjectModel, AwakeAndEnableComeOnAddStartBeforeFirstUpdate) {
    Handle<GameObject> a = runtime.CreateObject("A");
    Handle<Recorder> r = a->AddComponent<Recorder>();
    // Made before the journal was attached: no entries yet, but the flags say it woke.
    EXPECT_TRUE(r->IsActiveAndEnabled());
    r->journal = &journal;
    runtime.Step();
    EXPECT_EQ(Only(journal, {"Start", "Update"}),
              (std::vector<std::string>{"r.Start", "r.Update"}));
}

TEST_F(ObjectModel, InactiveObjectDefersAwakeUntilActivated) {
    Handle<GameObject> a = runtime.CreateObject("A");
    a->SetActive(false);
    AddRecorder(*a, "r");
    runtime.Step();
    EXPECT_TRUE(journal.entries.empty());
    a->SetActive(true);
    EXPECT_EQ(journal.entries, (std::vector<std::string>{"r.Awake", "r.OnEnable"}));
    journal.Clear();
    runtime.Step();
    EXPECT_EQ(Only(journal, {"Start", "Update"}),
              (std::vector<std::string>{"r.Start", "r.Update"}));
}

TEST_F(ObjectModel, DeactivatingAParentDisablesTheSubtree) {
    Handle<GameObject> parent = runtime.CreateObject("Parent");
    Handle<GameObject> child = runtime.CreateObject("Child", &parent->transform);
    AddRecorder(*child, "c");
    runtime.Step();
    journal.Clear();
    parent->SetActive(false);
    EXPECT_FALSE(child->ActiveInHierarchy());
    EXPECT_TRUE(child->ActiveSelf());
    EXPECT_EQ(journal.entries, (std::vector<std::string>{"c.OnDisable"}));
    runtime.Step();
    EXPECT_EQ(Only(journal, {"Update"}).size(), 0u);
    parent->SetActive(true);
    runtime.Step();
    EXPECT_EQ(Only(journal, {"OnEnable", "Start", "Update"}),
              (std::vector<std::string>{"c.OnEnable", "c.Update"}));
}

TEST_F(ObjectModel, DisabledComponentSkipsStartUntilEnabled) {
    Handle<GameObject> a = runtime.CreateObject("A");
    Handle<Recorder> r = AddRecorder(*a, "r");
    r->SetEnabled(false);
    runtime.Step();
    EXPECT_EQ(Only(journal, {"Start", "Update"}).size(), 0u);
    r->SetEnabled(true);
    runtime.Step();
    EXPECT_EQ(Only(journal, {"OnEnable", "Start", "Update"}),
              (std::vector<std::string>{"r.OnEnable", "r.Start", "r.Update"}));
}

TEST_F(ObjectModel, DestroyIsDeferredToTheEndOfTheFrameAndHandlesGoStale) {
    Handle<GameObject> a = runtime.CreateObject("A");
    Handle<GameObject> child = runtime.CreateObject("Child", &a->transform);
    Handle<Recorder> r = AddRecorder(*a, "r");
    Handle<Recorder> rc = AddRecorder(*child, "c");
    runtime.Step();
    journal.Clear();
    runtime.Destroy(*a);
    EXPECT_TRUE(a.Alive());  // still there until the end of the frame
    EXPECT_TRUE(r.Alive());
    runtime.Step();
    EXPECT_FALSE(a.Alive());
    EXPECT_FALSE(child.Alive());
    EXPECT_FALSE(r.Alive());
    EXPECT_FALSE(rc.Alive());
    EXPECT_THROW((void)r->count, MissingReferenceError);
    EXPECT_EQ(
        Only(journal, {"OnDisable", "OnDestroy"}),
        (std::vector<std::string>{"c.OnDisable", "c.OnDestroy", "r.OnDisable", "r.OnDestroy"}));
    EXPECT_FALSE(runtime.Find("A"));
    EXPECT_EQ(runtime.ObjectCount(), 0u);
}

TEST_F(ObjectModel, HandleLockKeepsMemoryForAWorkerButReadsAsDestroyed) {
    Handle<GameObject> a = runtime.CreateObject("A");
    std::shared_ptr<GameObject> held = a.Lock();
    runtime.Destroy(*a);
    runtime.Step();
    EXPECT_FALSE(a.Alive());
    EXPECT_TRUE(held->IsDestroyed());
    EXPECT_EQ(held->name, "A");
}

TEST_F(ObjectModel, DelayedDestroyWaitsOnTheScaledClock) {
    Handle<GameObject> a = runtime.CreateObject("A");
    runtime.Destroy(*a, 0.5f);
    runtime.RunFrames(29);  // 29/60 s < 0.5 s
    EXPECT_TRUE(a.Alive());
    runtime.RunFrames(1);
    EXPECT_FALSE(a.Alive());
}

TEST_F(ObjectModel, DestroyingAComponentKeepsTheObject) {
    Handle<GameObject> a = runtime.CreateObject("A");
    Handle<Recorder> r = AddRecorder(*a, "r");
    runtime.Destroy(*r);
    runtime.Step();
    EXPECT_TRUE(a.Alive());
    EXPECT_FALSE(r.Alive());
    EXPECT_FALSE(a->GetComponent<Recorder>());
}

namespace {
struct Thrower : Component {
    TAVRIN_COMPONENT(Thrower, Component)
protected:
    void Update() override { throw std::runtime_error("boom"); }
};
}  // namespace

TEST_F(ObjectModel, AnExceptionInUpdateIsLoggedAndTheFrameGoesOn) {
    LogCapture log;
    Handle<GameObject> a = runtime.CreateObject("A");
    a->AddComponent<Thrower>();
    AddRecorder(*a, "after");
    runtime.Step();
    EXPECT_EQ(log.Count(LogLevel::Error, "boom"), 1);
    EXPECT_EQ(Only(journal, {"Update"}), (std::vector<std::string>{"after.Update"}));
}

TEST_F(ObjectModel, FindByNamePathTagAndType) {
    Handle<GameObject> ui = runtime.CreateObject("UIStart");
    Handle<GameObject> panel = runtime.CreateObject("Panel", &ui->transform);
    Handle<GameObject> message = runtime.CreateObject("Message", &panel->transform);
    message->tag = "HoverMenu";
    message->AddComponent<SecondReceiver>();
    EXPECT_EQ(runtime.Find("Message"), message);
    EXPECT_EQ(runtime.Find("UIStart/Panel/Message"), message);
    EXPECT_EQ(runtime.Find("/UIStart/Panel"), panel);
    EXPECT_FALSE(runtime.Find("UIStart/Missing"));
    EXPECT_EQ(ui->transform.Find("Panel/Message"), &message->transform);
    EXPECT_EQ(runtime.FindWithTag("HoverMenu"), message);
    EXPECT_TRUE(runtime.FindObjectOfType<SecondReceiver>());
    panel->SetActive(false);
    // Finding by name or type skips inactive objects unless asked; a transform path does not.
    EXPECT_FALSE(runtime.Find("Message"));
    EXPECT_FALSE(runtime.FindObjectOfType<SecondReceiver>());
    EXPECT_TRUE(runtime.FindObjectOfType<SecondReceiver>(true));
    EXPECT_EQ(ui->transform.Find("Panel/Message"), &message->transform);
    EXPECT_EQ(ui->GetComponentsInChildren<SecondReceiver>(true).size(), 1u);
    EXPECT_EQ(ui->GetComponentsInChildren<SecondReceiver>(false).size(), 0u);
}

TEST_F(ObjectModel, ComponentsFoundByBaseType) {
    Handle<GameObject> a = runtime.CreateObject("A");
    a->AddComponent<DerivedRecorder>();
    EXPECT_TRUE(a->GetComponent<Recorder>());
    EXPECT_TRUE(a->GetComponent(Recorder::StaticType()));
    EXPECT_FALSE(a->GetComponent<SecondReceiver>());
    EXPECT_TRUE(DerivedRecorder::StaticType().IsA(Recorder::StaticType()));
}

namespace {
// A recorder without its own type macro: its type reads as Recorder's, so it is told apart
// from other recorders by its class alone.
class PlainRecorder : public Recorder {};
// Something a component may be besides a component, placed first so that its component part
// does not start at the object's address.
struct Steerable {
    virtual ~Steerable() = default;
    int lane = 3;
};
class SteeredRecorder : public Steerable, public Recorder {
    TAVRIN_COMPONENT(SteeredRecorder, Recorder)
};
}  // namespace

// Each lookup finds the first component that is of the asked class, by its type chain where
// the class has its own type and by its class where it has none.
TEST_F(ObjectModel, ComponentLookupFindsTheFirstOfTheAskedClass) {
    Handle<GameObject> a = runtime.CreateObject("A");
    Handle<SecondReceiver> second = a->AddComponent<SecondReceiver>();
    Handle<PlainRecorder> plain = a->AddComponent<PlainRecorder>();
    Handle<DerivedRecorder> derived = a->AddComponent<DerivedRecorder>();
    Handle<SteeredRecorder> steered = a->AddComponent<SteeredRecorder>();
    const struct {
        const char* asked;
        Component* found;
        Component* expected;
    } cases[] = {
        {"a base class", a->GetComponent<Recorder>().Get(), plain.Get()},
        {"a class with its own type", a->GetComponent<DerivedRecorder>().Get(), derived.Get()},
        {"a class without its own type", a->GetComponent<PlainRecorder>().Get(), plain.Get()},
        {"a class after another base", a->GetComponent<SteeredRecorder>().Get(), steered.Get()},
        {"the first of all", a->GetComponent<Component>().Get(), second.Get()},
        {"in the parent chain", a->GetComponentInParent<DerivedRecorder>().Get(), derived.Get()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.found, c.expected) << c.asked;
    EXPECT_EQ(a->GetComponent<SteeredRecorder>()->lane, 3);
    EXPECT_EQ(a->GetComponents<Recorder>().size(), 3u);
    EXPECT_EQ(a->GetComponents<PlainRecorder>().size(), 1u);
    // A handle taken to a base reaches the same component, and both read as missing once it
    // is destroyed; the lookup goes on to the next.
    Handle<Recorder> asBase = steered;
    EXPECT_TRUE(asBase == steered);
    EXPECT_TRUE(steered == asBase);
    EXPECT_FALSE(asBase == Handle<Recorder>(plain));
    EXPECT_EQ(static_cast<Recorder*>(steered.Get()), asBase.Get());
    runtime.Destroy(*plain);
    runtime.Destroy(*steered);
    runtime.Step();
    EXPECT_FALSE(asBase);
    EXPECT_TRUE(asBase == nullptr);
    EXPECT_FALSE(a->GetComponent<PlainRecorder>());
    EXPECT_FALSE(a->GetComponent<SteeredRecorder>());
    EXPECT_EQ(a->GetComponent<Recorder>().Get(), derived.Get());
}

TEST_F(ObjectModel, ReparentingKeepsWorldPoseByDefault) {
    Handle<GameObject> parent = runtime.CreateObject("Parent");
    parent->transform.SetPosition(Vector3(10, 0, 0));
    parent->transform.SetRotation(Quaternion::Euler(0, 90, 0));
    Handle<GameObject> child = runtime.CreateObject("Child");
    child->transform.SetPosition(Vector3(10, 0, 5));
    child->transform.SetParent(&parent->transform);
    Vector3 world = child->transform.Position();
    EXPECT_NEAR(world.x, 10, 1e-4);
    EXPECT_NEAR(world.z, 5, 1e-4);
    // A point 5 ahead in world z is 5 to the parent's left (it faces +x).
    Vector3 local = child->transform.LocalPosition();
    EXPECT_NEAR(local.x, -5, 1e-4);
    EXPECT_NEAR(local.z, 0, 1e-4);
    EXPECT_THROW(parent->transform.SetParent(&child->transform), std::invalid_argument);
}

// A watched transform is listed once however often its pose changes, whether it moves itself
// or an ancestor does, and never when only an unwatched branch moves.
TEST_F(ObjectModel, WatchedPosesAreListedOnceWhenTheyOrTheirParentsMove) {
    Handle<GameObject> root = runtime.CreateObject("Root");
    Handle<GameObject> watched = runtime.CreateObject("Watched", &root->transform);
    Handle<GameObject> aside = runtime.CreateObject("Aside", &root->transform);
    Handle<GameObject> other = runtime.CreateObject("Other");
    std::vector<Transform*> moved;
    auto take = [&] {
        runtime.TakeMovedPoses(moved);
        return moved;
    };
    watched->transform.AddPoseWatch();
    other->transform.AddPoseWatch();
    EXPECT_EQ(take(), (std::vector<Transform*>{&watched->transform, &other->transform}));
    EXPECT_TRUE(take().empty());
    aside->transform.SetLocalPosition({1, 0, 0});
    EXPECT_TRUE(take().empty());
    other->transform.SetPosition({0, 1, 0});
    root->transform.SetLocalEulerAngles({0, 90, 0});
    root->transform.SetLocalScale({2, 2, 2});
    EXPECT_EQ(take(), (std::vector<Transform*>{&other->transform, &watched->transform}));
    // Under a new parent it follows that one, and no longer the old.
    watched->transform.SetParent(&aside->transform);
    EXPECT_EQ(take(), std::vector<Transform*>{&watched->transform});
    aside->transform.SetLocalPosition({2, 0, 0});
    EXPECT_EQ(take(), std::vector<Transform*>{&watched->transform});
    watched->transform.SetParent(&other->transform);
    take();
    aside->transform.SetLocalPosition({3, 0, 0});
    EXPECT_TRUE(take().empty());
    // Watches are counted; the last one ending takes a listed transform off the list.
    watched->transform.AddPoseWatch();
    watched->transform.RemovePoseWatch();
    other->transform.SetLocalPosition({5, 0, 0});
    EXPECT_EQ(take(), (std::vector<Transform*>{&other->transform, &watched->transform}));
    watched->transform.RemovePoseWatch();
    other->transform.SetLocalPosition({6, 0, 0});
    EXPECT_EQ(take(), std::vector<Transform*>{&other->transform});
    // A listed transform that goes away leaves the list.
    other->transform.SetLocalPosition({7, 0, 0});
    runtime.DestroyImmediate(*other);
    EXPECT_TRUE(take().empty());
}

TEST_F(ObjectModel, ObjectsSurviveSceneUnloadWhenMarkedPersistent) {
    runtime.Scenes().RegisterSceneData("Level", {{"objects", {{{"name", "Thing"}}}}}, "level");
    ASSERT_TRUE(runtime.Scenes().LoadScene("Level"));
    runtime.Scenes().SetActiveScene("Level");
    Handle<GameObject> kept = runtime.CreateObject("Kept");
    runtime.DontDestroyOnLoad(*kept);
    runtime.Scenes().UnloadSceneAsync("Level");
    runtime.RunFrames(2);
    EXPECT_TRUE(kept.Alive());
    EXPECT_FALSE(runtime.Find("Thing"));
}

namespace {
// Answers a message by throwing something that is not a std::exception.
class RawThrower : public Engine::Component {
    TAVRIN_COMPONENT(RawThrower, Engine::Component)
public:
    static void Reflect(Engine::TypeBuilder<RawThrower>& t) {
        t.Message("OnRaw", &RawThrower::OnRaw);
    }
    void OnRaw() { throw 42; }
};
}  // namespace

TEST_F(ObjectModel, NoKindOfThrownValueEscapesAFrame) {
    auto raw = [] { throw 42; };
    Handle<GameObject> a = runtime.CreateObject("A");
    a->AddComponent<RawThrower>();
    LogCapture log;
    runtime.AddInputHook(raw);
    runtime.AddPhysicsHook(raw);
    runtime.AddDrawHook(raw);
    runtime.AtEndOfFrame(raw);
    Handle<Recorder> r = AddRecorder(*a, "a");
    int checks = 0;
    r->StartRoutine([](int& checks) -> Routine {
        co_await WaitUntil{[&checks]() -> bool {
            if (++checks > 1)
                throw 42;
            return false;
        }};
    }(checks));
    runtime.AddInputHook([&a] { a->SendMessage("OnRaw"); });
    runtime.Clock().fixedDeltaTime = runtime.FrameTime();
    EXPECT_NO_THROW(runtime.Step());
    EXPECT_NO_THROW(runtime.Step());
    // Two frames of three hooks and a message, one end-of-frame action, one routine wait.
    EXPECT_EQ(log.Count(LogLevel::Error, "unknown exception"), 10);
    EXPECT_EQ(Only(journal, {"LateUpdate"}).size(), 2u);
}

namespace {
// Turns its object back on the first time it is turned off, from inside OnDisable.
class Reactivator : public Engine::Component {
    TAVRIN_COMPONENT(Reactivator, Engine::Component)
public:
    bool done = false;

protected:
    void OnDisable() override {
        if (!done) {
            done = true;
            gameObject->SetActive(true);
        }
    }
};
}  // namespace

TEST_F(ObjectModel, ActivationChangedFromInsideOnDisableWins) {
    Handle<GameObject> a = runtime.CreateObject("A");
    a->AddComponent<Reactivator>();
    AddRecorder(*a, "a");
    Handle<GameObject> child = runtime.CreateObject("Child", &a->transform);
    AddRecorder(*child, "child");
    runtime.Step();
    journal.Clear();
    a->SetActive(false);
    EXPECT_TRUE(a->ActiveInHierarchy());
    runtime.Step();
    // The object ends active, and so every component of the tree is live again.
    EXPECT_EQ(Only(journal, {"Update"}), (std::vector<std::string>{"a.Update", "child.Update"}));
    // The recorders were never reached by the turn-off that was taken back.
    EXPECT_TRUE(Only(journal, {"OnEnable", "OnDisable"}).empty());
}

namespace {
// Destroys its own object at once from inside Update.
class SelfEraser : public Engine::Component {
    TAVRIN_COMPONENT(SelfEraser, Engine::Component)
protected:
    void Update() override { gameObject->Owner().DestroyImmediate(*gameObject); }
};
}  // namespace

TEST_F(ObjectModel, DestroyImmediateInsideAFrameKeepsThePassSafe) {
    Handle<GameObject> first = runtime.CreateObject("First");
    AddRecorder(*first, "first");
    Handle<GameObject> eraser = runtime.CreateObject("Eraser");
    eraser->AddComponent<SelfEraser>();
    AddRecorder(*eraser, "eraser");
    Handle<GameObject> last = runtime.CreateObject("Last");
    AddRecorder(*last, "last");
    runtime.Step();
    EXPECT_FALSE(eraser);
    // Every other object still had its calls, in order, this frame and the next.
    EXPECT_EQ(Only(journal, {"Update"}), (std::vector<std::string>{"first.Update", "last.Update"}));
    EXPECT_EQ(Only(journal, {"LateUpdate"}),
              (std::vector<std::string>{"first.LateUpdate", "last.LateUpdate"}));
    runtime.Step();
    EXPECT_EQ(runtime.ObjectCount(), 2u);
}

namespace {
// Overrides nothing itself: its base's calls are its own.
class Inheriting : public Recorder {
    TAVRIN_COMPONENT(Inheriting, Recorder)
};
// A subclass without its own type macro: its type reads as its base's, yet its own
// overrides must still be called.
class Untyped : public Engine::Component {
protected:
    void LateUpdate() override { ++lateUpdates; }

public:
    int lateUpdates = 0;
};
}  // namespace

TEST_F(ObjectModel, FrameCallsReachEveryOverrideInOrderAsComponentsComeAndGo) {
    EXPECT_EQ(Component::StaticType().FramePhases(), ComponentType::AllFramePhases);
    // The recorder has no OnGUI; inherited overrides count as the class's own.
    constexpr unsigned recorded = ComponentType::FixedUpdatePhase | ComponentType::UpdatePhase |
                                  ComponentType::LateUpdatePhase;
    EXPECT_EQ(Recorder::StaticType().FramePhases(), recorded);
    EXPECT_EQ(Inheriting::StaticType().FramePhases(), recorded);
    Handle<GameObject> a = runtime.CreateObject("A");
    Handle<Untyped> untyped = a->AddComponent<Untyped>();
    AddRecorder(*a, "a");
    runtime.Step();
    EXPECT_EQ(untyped->lateUpdates, 1);
    // A component added to an earlier object runs before those of later objects.
    Handle<GameObject> b = runtime.CreateObject("B");
    AddRecorder(*b, "b");
    AddRecorder(*a, "a2");
    runtime.Step();
    journal.Clear();
    runtime.Step();
    EXPECT_EQ(Only(journal, {"Update"}),
              (std::vector<std::string>{"a.Update", "a2.Update", "b.Update"}));
    // A destroyed component and a deactivated object get no more calls.
    runtime.Destroy(*a->GetComponent<Recorder>());
    b->SetActive(false);
    runtime.Step();
    journal.Clear();
    runtime.Step();
    EXPECT_EQ(Only(journal, {"Update"}), (std::vector<std::string>{"a2.Update"}));
    EXPECT_EQ(untyped->lateUpdates, 5);
}
