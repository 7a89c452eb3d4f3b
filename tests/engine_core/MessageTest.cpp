/*
 * Exercises calling component handlers by name, on one object or down its tree. The fixture
 * attaches labelled recorders that write each call to a shared journal, so a test can compare both
 * the returned number of receivers and the order of calls. Failures inside a send are looked for
 * in a log capture, not as exceptions.
 */
#include <gtest/gtest.h>

#include "Recorder.h"

using namespace Engine;

namespace {
struct Messages : ::testing::Test {
    // Declared before the runtime so that it is destroyed after it: recorders keep a plain pointer
    // to it.
    Journal journal;
    Runtime runtime;
    Handle<Recorder> Add(GameObject& object, const std::string& label) {
        Handle<Recorder> r = object.AddComponent<Recorder>();
        r->journal = &journal;
        r->label = label;
        return r;
    }
};
}  // namespace

TEST_F(Messages, SendReachesEveryComponentOfTheObjectThatAnswers) {
    Handle<GameObject> a = runtime.CreateObject("A");
    Add(*a, "r");
    Handle<SecondReceiver> second = a->AddComponent<SecondReceiver>();
    journal.Clear();
    EXPECT_EQ(a->SendMessage("OnPing"), 2);
    EXPECT_EQ(second->pings, 1);
    // Two components answered but only one entry appears, since the second receiver counts its
    // pings itself.
    EXPECT_EQ(journal.entries, (std::vector<std::string>{"r.OnPing"}));
}

TEST_F(Messages, ArgumentIsPassedAndAWrongTypeIsLogged) {
    Handle<GameObject> a = runtime.CreateObject("A");
    Add(*a, "r");
    journal.Clear();
    a->SendMessage("OnValue", 7);
    EXPECT_EQ(journal.entries, (std::vector<std::string>{"r.OnValue 7"}));
    LogCapture log;
    a->SendMessage("OnValue", std::string("seven"));
    EXPECT_EQ(log.Count(LogLevel::Error, "wrong type"), 1);
    // A handler without a parameter ignores an argument.
    a->SendMessage("OnPing", 3.5);
    EXPECT_EQ(journal.entries.back(), "r.OnPing");
}

TEST_F(Messages, MissingReceiverIsAnErrorOnlyWhenRequired) {
    Handle<GameObject> a = runtime.CreateObject("A");
    LogCapture log;
    EXPECT_EQ(a->SendMessage("OnNobody"), 0);
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
    // The option changes only the logging; the result is still 0.
    EXPECT_EQ(a->SendMessage("OnNobody", {}, SendMessageOptions::RequireReceiver), 0);
    EXPECT_EQ(log.Count(LogLevel::Error, "OnNobody"), 1);
    EXPECT_EQ(a->BroadcastMessage("OnNobody", {}, SendMessageOptions::RequireReceiver), 0);
    // The capture is cumulative: one error from the send and one from the broadcast.
    EXPECT_EQ(log.Count(LogLevel::Error, "OnNobody"), 2);
}

TEST_F(Messages, BroadcastWalksActiveDescendantsDepthFirst) {
    Handle<GameObject> root = runtime.CreateObject("Root");
    Handle<GameObject> a = runtime.CreateObject("A", &root->transform);
    Handle<GameObject> a1 = runtime.CreateObject("A1", &a->transform);
    Handle<GameObject> b = runtime.CreateObject("B", &root->transform);
    Handle<GameObject> hidden = runtime.CreateObject("Hidden", &root->transform);
    for (auto& [object, label] : std::vector<std::pair<Handle<GameObject>, std::string>>{
             {root, "root"}, {a, "a"}, {a1, "a1"}, {b, "b"}, {hidden, "hidden"}}) {
        Add(*object, label);
    }
    hidden->SetActive(false);
    journal.Clear();
    // Five objects have recorders and the inactive one is skipped, leaving 4. Child a1 comes
    // before its parent's sibling b.
    EXPECT_EQ(root->BroadcastMessage("OnPing"), 4);
    EXPECT_EQ(journal.entries,
              (std::vector<std::string>{"root.OnPing", "a.OnPing", "a1.OnPing", "b.OnPing"}));
    // Sending to an inactive object reaches nobody.
    EXPECT_EQ(hidden->SendMessage("OnPing"), 0);
}

TEST_F(Messages, AThrowingHandlerIsLoggedAndOthersStillReceive) {
    Handle<GameObject> root = runtime.CreateObject("Root");
    Handle<GameObject> child = runtime.CreateObject("Child", &root->transform);
    Add(*root, "root");
    Add(*child, "child");
    LogCapture log;
    // A handler that throws still counts as a receiver, so root and child give 2.
    EXPECT_EQ(root->BroadcastMessage("OnThrow"), 2);
    EXPECT_EQ(log.Count(LogLevel::Error, "handler failed"), 2);
}

TEST_F(Messages, DerivedClassOverridesABaseHandler) {
    Handle<GameObject> a = runtime.CreateObject("A");
    Handle<DerivedRecorder> d = a->AddComponent<DerivedRecorder>();
    d->journal = &journal;
    journal.Clear();
    a->SendMessage("OnPing");
    a->SendMessage("OnValue", 2);
    EXPECT_EQ(d->derivedPings, 1);
    // The label was never set, so "r" is the default. A base OnPing would have left an entry here
    // too.
    EXPECT_EQ(journal.entries, (std::vector<std::string>{"r.OnValue 2"}));
}
