// The runtime's clock on one component type's per-frame calls.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "engine/Engine.h"

using namespace Engine;
using namespace std::chrono_literals;

namespace {

// Each per-frame call takes at least a millisecond, so a clocked frame has a known floor.
class Slow : public Component {
    TAVRIN_COMPONENT(Slow, Component)
public:
    static void Reflect(TypeBuilder<Slow>&) {}
    int calls = 0;

protected:
    void FixedUpdate() override { Wait(); }
    void Update() override { Wait(); }
    void LateUpdate() override { Wait(); }

private:
    void Wait() {
        ++calls;
        std::this_thread::sleep_for(1ms);
    }
};

class SlowerStill : public Slow {
    TAVRIN_COMPONENT(SlowerStill, Slow)
public:
    static void Reflect(TypeBuilder<SlowerStill>&) {}
};

}  // namespace

TEST(ProfileType, SumsTheCallsOfExactlyThatType) {
    Runtime runtime;
    Handle<Slow> a = runtime.CreateObject("A")->AddComponent<Slow>();
    Handle<Slow> b = runtime.CreateObject("B")->AddComponent<Slow>();
    runtime.Step();  // the start phase

    EXPECT_EQ(runtime.ProfiledTime(), 0ns) << "nothing is clocked unless asked";
    runtime.ProfileType(&Slow::StaticType());
    const int before = a->calls + b->calls;
    runtime.RunFrames(3);
    const int calls = a->calls + b->calls - before;
    ASSERT_GE(calls, 12) << "Update and LateUpdate of two components over three frames";
    EXPECT_GE(runtime.ProfiledTime(), std::chrono::milliseconds(calls));

    // A type derived from the clocked one is a type of its own: its base's calls are not
    // counted, its own are.
    runtime.ProfileType(&SlowerStill::StaticType());
    EXPECT_EQ(runtime.ProfiledTime(), 0ns) << "a new type starts from zero";
    runtime.Step();
    EXPECT_EQ(runtime.ProfiledTime(), 0ns);
    runtime.CreateObject("C")->AddComponent<SlowerStill>();
    runtime.Step();  // the derived component starts
    runtime.Step();
    EXPECT_GE(runtime.ProfiledTime(), 2ms);

    // Stopping keeps the sum and clocks nothing more.
    runtime.ProfileType(nullptr);
    const auto kept = runtime.ProfiledTime();
    runtime.RunFrames(2);
    EXPECT_EQ(runtime.ProfiledTime(), kept);
}
