/*
 * Checks scene loading from JSON, held in a fixture folder or built in the test, through to live
 * objects, their references and their removal. A failed load returns false and logs its cause, so
 * the failure tests read a LogCapture and then check that no object was left behind. Loaded
 * recorders reach the fixture's journal through the static Recorder::sceneJournal. Unless the
 * latency is zero, asynchronous requests advance only as the test steps the runtime, so the number
 * of steps between a request and its check is part of what is tested.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "support/TempDir.h"

#include "Recorder.h"
#include "support/TestPaths.h"

using namespace Engine;

namespace {

// journal is declared before runtime and so destroyed after it, because recorders in the runtime
// hold a plain pointer to it. scenes refers into runtime and must follow it.
struct Scenes : ::testing::Test {
    Journal journal;
    Runtime runtime;
    SceneManager& scenes = runtime.Scenes();

    Scenes() {
        // A Recorder copies this pointer when it is constructed, so it has to be set before the
        // first load.
        Recorder::sceneJournal = &journal;
        // With one frame of latency a LoadSceneAsync request is carried out by the next Step;
        // LoadScene still finishes within its call.
        runtime.Scenes().loadLatencyFrames = 1;
        scenes.IndexContentFolder(TestFixturesDir().string() + "/engine_core");
    }
    // The static pointer outlives the fixture; left set, it would hand a later Recorder a dead
    // journal.
    ~Scenes() override { Recorder::sceneJournal = nullptr; }
};

}  // namespace

TEST_F(Scenes, LoadsObjectsFieldsReferencesAndTemplates) {
    ASSERT_TRUE(scenes.LoadScene("Level"));
    Handle<GameObject> root = runtime.Find("Root");
    ASSERT_TRUE(root);
    EXPECT_EQ(root->tag, "Player");
    EXPECT_EQ(root->layer, 20);
    EXPECT_EQ(root->transform.Position(), Vector3(1, 2, 3));
    Handle<Recorder> r = root->GetComponent<Recorder>();
    EXPECT_EQ(r->label, "root");
    EXPECT_EQ(r->count, 3);
    EXPECT_FLOAT_EQ(r->speed, 2.5f);
    EXPECT_EQ(r->offset, Vector3(0, 1, 0));
    EXPECT_EQ(r->words, (std::vector<std::string>{"a", "b"}));
    // References reach inactive objects too.
    ASSERT_TRUE(r->target);
    EXPECT_EQ(r->target->name, "Message");
    EXPECT_FALSE(r->target->ActiveInHierarchy());
    ASSERT_TRUE(r->peer);
    EXPECT_EQ(r->peer->label, "other");

    // A template field makes copies of its template.
    Handle<GameObject> made = r->prefab.Instantiate(&root->transform);
    ASSERT_TRUE(made);
    EXPECT_EQ(made->name, "Widget");
    EXPECT_EQ(made->transform.Parent(), &root->transform);

    Handle<GameObject> widget = runtime.Find("WidgetCopy");
    ASSERT_TRUE(widget);
    Handle<Recorder> w = widget->GetComponent<Recorder>();
    EXPECT_EQ(w->label, "widget");
    EXPECT_EQ(w->count, 9);  // overridden by the instance
    EXPECT_EQ(widget->transform.Position(), Vector3(5, 0, 0));
    // The template's inner reference leads to this copy's own child, not to a child of the
    // template.
    ASSERT_TRUE(w->target);
    EXPECT_EQ(w->target->name, "Label");
    EXPECT_EQ(w->target->transform.Parent(), &widget->transform);
}

TEST_F(Scenes, ObjectsWakeOnlyAfterTheWholeSceneIsBuilt) {
    ASSERT_TRUE(scenes.LoadScene("Level"));
    // Every Awake comes after the last field was set: the first Awake already sees
    // the references of objects built after it.
    std::vector<std::string> expected = {"root.Awake",     "root.OnEnable", "other.Awake",
                                         "other.OnEnable", "widget.Awake",  "widget.OnEnable"};
    // Each object gets Awake and OnEnable together before the next one wakes. Recorder's default
    // label is "r", so a wake before the fields were set would show up as "r.Awake".
    EXPECT_EQ(journal.entries, expected);
}

TEST_F(Scenes, ABadFieldNamesTheFileTheObjectPathAndTheField) {
    LogCapture log;
    EXPECT_FALSE(scenes.LoadScene("Broken"));
    // back() below needs at least one line, so the test has to stop here when there is none.
    ASSERT_EQ(log.Count(LogLevel::Error), 1);
    std::string line = log.Lines().back().text;
    EXPECT_NE(line.find("Broken.json"), std::string::npos) << line;
    EXPECT_NE(line.find("A/B"), std::string::npos) << line;
    EXPECT_NE(line.find("Recorder.count"), std::string::npos) << line;
    // Nothing of the broken scene stays behind, and nothing woke.
    EXPECT_FALSE(runtime.Find("A"));
    EXPECT_EQ(runtime.ObjectCount(), 0u);
    EXPECT_TRUE(journal.entries.empty());
    EXPECT_EQ(scenes.GetSceneByName("Broken"), nullptr);
}

TEST_F(Scenes, RejectsUnknownTypesFieldsKeysAndBadJson) {
    struct Case {
        const char* label;
        nlohmann::json document;
        const char* expected;
    };
    // nlohmann::json reads a brace list as an object when every element is a pair that begins with
    // a string, and as an array otherwise. That is why a list of one object carries one more pair
    // of braces than the object itself; dropping it would change the shape and so the error.
    std::vector<Case> cases = {
        {"type",
         {{"objects", {{{"name", "X"}, {"components", {{{"type", "NoSuchType"}}}}}}}},
         "unknown component type NoSuchType"},
        {"field",
         {{"objects",
           {{{"name", "X"}, {"components", {{{"type", "Recorder"}, {"fields", {{"nope", 1}}}}}}}}}},
         "Recorder has no field nope"},
        {"key", {{"objects", {{{"name", "X"}, {"colour", 1}}}}}, "unknown key \"colour\""},
        {"ref",
         {{"objects",
           {{{"name", "X"},
             {"components",
              {{{"type", "Recorder"}, {"fields", {{"target", {{"ref", "X/Gone"}}}}}}}}}}}},
         "no object at \"X/Gone\""},
        {"template", {{"objects", {{{"template", "Missing"}}}}}, "no template named Missing"},
        {"layer", {{"objects", {{{"name", "X"}, {"layer", 40}}}}}, "layer must be 0..31"},
        {"shape", {{"things", 1}}, "needs a list \"objects\""},
        // Data from files never reaches live objects by their instance ids.
        {"instance id",
         {{"objects",
           {{{"name", "X"},
             {"components",
              {{{"type", "Recorder"}, {"fields", {{"target", {{"ref_id", 1u}}}}}}}}}}}},
         "no object with that instance id"},
    };
    for (const Case& c : cases) {
        // A fresh capture for each case, so a message from an earlier case cannot satisfy this
        // one.
        LogCapture log;
        scenes.RegisterSceneData(c.label, c.document, std::string("memory:") + c.label);
        EXPECT_FALSE(scenes.LoadScene(c.label)) << c.label;
        EXPECT_TRUE(log.Contains(c.expected)) << c.label << ": " << log.Lines().back().text;
        EXPECT_EQ(runtime.ObjectCount(), 0u) << c.label;
    }
    LogCapture log;
    // This name is known but its text does not parse, while NoSuchScene is not known at all; each
    // must fail with its own message.
    EXPECT_FALSE(scenes.LoadScene("Truncated"));
    EXPECT_TRUE(log.Contains("not valid JSON"));
    EXPECT_FALSE(scenes.LoadScene("NoSuchScene"));
    EXPECT_TRUE(log.Contains("no scene named NoSuchScene"));
}

TEST_F(Scenes, AFileNestedTooDeeplyIsRefusedBeforeItIsWalked) {
    // Each level of children adds two levels of JSON; the loader walks them recursively.
    std::string text = "{\"objects\":[";
    // The outer object and its list make 2 levels and each of the 2900 rounds adds 2, so 5802 in
    // all against a limit of 256. The second loop closes every bracket, so the text is well formed
    // and only its depth can be refused.
    for (int i = 0; i < 2900; ++i) {
        text += "{\"name\":\"n\",\"children\":[";
    }
    for (int i = 0; i < 2900; ++i) {
        text += "]}";
    }
    text += "]}";
    TempDir folder;
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before the loader reads it.
    std::ofstream(folder / "Deep.json") << text;
    scenes.RegisterSceneFile("Deep", folder / "Deep.json");
    LogCapture log;
    EXPECT_FALSE(scenes.LoadScene("Deep"));
    EXPECT_TRUE(log.Contains("Deep.json: not valid JSON at line 1, column"));
    EXPECT_TRUE(log.Contains("nested deeper than 256 levels"));
    EXPECT_EQ(runtime.ObjectCount(), 0u);
}

TEST_F(Scenes, AsyncLoadReportsProgressAndFiresEvents) {
    std::vector<std::string> events;
    scenes.sceneLoaded.push_back([&](const SceneInfo& s) { events.push_back("loaded " + s.name); });
    scenes.sceneUnloaded.push_back(
        [&](const SceneInfo& s) { events.push_back("unloaded " + s.name); });
    auto op = scenes.LoadSceneAsync("Level");
    EXPECT_FALSE(op->isDone);
    runtime.Step();
    EXPECT_TRUE(op->isDone);
    EXPECT_FLOAT_EQ(op->progress, 1.0f);
    EXPECT_TRUE(runtime.Find("Root"));
    auto unload = scenes.UnloadSceneAsync("Level");
    runtime.Step();  // objects go at the end of this frame
    EXPECT_FALSE(runtime.Find("Root"));
    runtime.Step();  // the event comes at the start of the next
    EXPECT_TRUE(unload->isDone);
    EXPECT_EQ(events, (std::vector<std::string>{"loaded Level", "unloaded Level"}));
    EXPECT_EQ(scenes.GetSceneByName("Level"), nullptr);
}

TEST_F(Scenes, ImmediateLoadCompletesWithinTheRequest) {
    scenes.loadLatencyFrames = 0;
    auto op = scenes.LoadSceneAsync("Level");
    EXPECT_TRUE(op->isDone);
    EXPECT_TRUE(runtime.Find("Root"));
}

TEST_F(Scenes, ActiveSceneReceivesNewObjects) {
    ASSERT_TRUE(scenes.LoadScene("Level"));
    ASSERT_TRUE(scenes.SetActiveScene("Level"));
    // The new object belongs to Level only because Level is active, and so it goes when Level is
    // unloaded.
    Handle<GameObject> made = runtime.CreateObject("Made");
    EXPECT_EQ(made->SceneId(), scenes.GetSceneByName("Level")->id);
    scenes.UnloadSceneAsync("Level");
    runtime.RunFrames(2);
    EXPECT_FALSE(made.Alive());
}

TEST_F(Scenes, InstantiateCopiesFieldsAndRemapsInnerReferences) {
    ASSERT_TRUE(scenes.LoadScene("Level"));
    Handle<GameObject> widget = runtime.Find("WidgetCopy");
    Handle<GameObject> other = runtime.Find("Other");
    // The widget already has a reference to its own child; this adds one that leads outside, so
    // both kinds are copied.
    widget->GetComponent<Recorder>()->peer = other->GetComponent<Recorder>();
    widget->transform.SetRotation(Quaternion::Euler(0, 30, 0));
    Handle<GameObject> copy = scenes.Instantiate(*widget);
    ASSERT_TRUE(copy);
    Handle<Recorder> r = copy->GetComponent<Recorder>();
    EXPECT_EQ(r->count, 9);
    // The inner reference points into the copy, the outer one still at the original target.
    ASSERT_TRUE(r->target);
    EXPECT_EQ(r->target->transform.Parent(), &copy->transform);
    EXPECT_EQ(r->peer, other->GetComponent<Recorder>());
    EXPECT_EQ(copy->transform.Rotation(), widget->transform.Rotation());
}

TEST_F(Scenes, AnOptionalReferenceIsFilledInItsOwnSlot) {
    nlohmann::json document = {
        {"objects",
         {{{"name", "Holder"},
           {"components",
            {{{"type", "Recorder"}, {"fields", {{"maybeTarget", {{"ref", "Holder/Aim"}}}}}}}},
           {"children", {{{"name", "Aim"}}}}}}}};
    scenes.RegisterSceneData("Optional", document, "memory:Optional");
    ASSERT_TRUE(scenes.LoadScene("Optional"));
    Handle<Recorder> r = runtime.Find("Holder")->GetComponent<Recorder>();
    // The optional and the handle in it are checked apart, as a filled optional may still hold an
    // empty handle.
    ASSERT_TRUE(r->maybeTarget.has_value());
    ASSERT_TRUE(*r->maybeTarget);
    EXPECT_EQ((*r->maybeTarget)->name, "Aim");
}

TEST_F(Scenes, InstantiateRemapsAReferenceToOneOfSameNamedSiblings) {
    Handle<GameObject> list = runtime.CreateObject("List");
    runtime.CreateObject("Item", &list->transform);
    Handle<GameObject> second = runtime.CreateObject("Item", &list->transform);
    // Both children have the path List/Item, so a lookup by path could not tell them apart; layer
    // 7 and sibling index 1 identify the second one in the copy.
    second->layer = 7;
    Handle<Recorder> r = list->AddComponent<Recorder>();
    r->target = second;
    Handle<GameObject> copy = scenes.Instantiate(*list);
    ASSERT_TRUE(copy);
    Handle<Recorder> copied = copy->GetComponent<Recorder>();
    ASSERT_TRUE(copied->target);
    EXPECT_EQ(copied->target->transform.Parent(), &copy->transform);
    EXPECT_EQ(copied->target->transform.GetSiblingIndex(), 1);
    EXPECT_EQ(copied->target->layer, 7);
}

TEST_F(Scenes, AThrowingSceneListenerIsLoggedAndTheFrameGoesOn) {
    int laterListener = 0;
    scenes.sceneLoaded.push_back([](const SceneInfo&) { throw std::runtime_error("listener"); });
    // Registered after the throwing listener, so it counts only if the exception is caught for
    // each listener on its own.
    scenes.sceneLoaded.push_back([&](const SceneInfo&) { ++laterListener; });
    scenes.sceneUnloaded.push_back([](const SceneInfo&) { throw std::runtime_error("listener"); });
    LogCapture log;
    auto first = scenes.LoadSceneAsync("Level");
    EXPECT_NO_THROW(runtime.Step());
    EXPECT_TRUE(first->isDone);
    EXPECT_EQ(laterListener, 1);
    EXPECT_TRUE(log.Contains("listener"));
    // An unload whose listener throws still lets the load due in the same frame happen.
    scenes.UnloadSceneAsync("Level");
    // The objects go in this frame, but the unload event waits for the start of the next, which is
    // also when the load requested below is due.
    runtime.Step();
    auto second = scenes.LoadSceneAsync("Level");
    EXPECT_NO_THROW(runtime.Step());
    EXPECT_TRUE(second->isDone);
    EXPECT_EQ(laterListener, 2);
}

TEST_F(Scenes, TwoComponentsOfOneTypeOnAnObjectAreTwoComponents) {
    nlohmann::json document = {
        {"objects",
         {{{"name", "Pair"},
           {"components",
            {{{"type", "Recorder"}, {"fields", {{"label", "first"}, {"count", 1}}}},
             {{"type", "Recorder"}, {"fields", {{"label", "second"}}}}}}}}}};
    scenes.RegisterSceneData("Pair", document, "memory:Pair");
    ASSERT_TRUE(scenes.LoadScene("Pair"));
    std::vector<Handle<Recorder>> found = runtime.Find("Pair")->GetComponents<Recorder>();
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0]->label, "first");
    EXPECT_EQ(found[0]->count, 1);
    EXPECT_EQ(found[1]->label, "second");
    // The second entry sets no count, so it keeps the default 0; a 1 here would mean that the
    // first entry's value had leaked into it.
    EXPECT_EQ(found[1]->count, 0);
}

TEST_F(Scenes, NothingIsLeftInAnUnloadedScene) {
    ASSERT_TRUE(scenes.LoadScene("Level"));
    ASSERT_TRUE(scenes.SetActiveScene("Level"));
    // The id is taken now, because the name no longer finds the scene once it is unloaded.
    int level = scenes.GetSceneByName("Level")->id;
    Handle<GameObject> panel = runtime.Find("Root")->transform.Find("Panel")->gameObject->Self();
    scenes.UnloadSceneAsync("Level");
    // Made after the request: it goes to a scene that stays.
    Handle<GameObject> late = runtime.CreateObject("Late");
    EXPECT_NE(late->SceneId(), level);
    // Taken out of the tree after the request: it goes with its scene all the same.
    panel->transform.SetParent(nullptr);
    // The first frame removes the objects, the second finishes the unload.
    runtime.RunFrames(2);
    EXPECT_TRUE(late);
    EXPECT_NE(scenes.GetSceneById(late->SceneId()), nullptr);
    EXPECT_FALSE(panel);
    EXPECT_TRUE(runtime.RootObjects(level).empty());
}
