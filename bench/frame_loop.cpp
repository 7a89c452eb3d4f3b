// Cost of the engine's frame loop and of broadcasting a named message.
#include <benchmark/benchmark.h>

#include "engine/Engine.h"

namespace {

// Measures the engine's own cost with a component that does almost nothing: stepping frames over
// many objects, and sending a named message down a tree. Idle's three update overrides are empty,
// so frame time goes to the calls themselves, and Reflect registers OnPing under the name the
// broadcast uses. Both benchmarks build their objects before the timed loop.
class Idle : public Engine::Component {
    TAVRIN_COMPONENT(Idle, Engine::Component)
public:
    static void Reflect(Engine::TypeBuilder<Idle>& t) { t.Message("OnPing", &Idle::OnPing); }
    int pings = 0;
    void OnPing() { ++pings; }

protected:
    void Update() override {}
    void LateUpdate() override {}
    void FixedUpdate() override {}
};

void FrameWithObjects(benchmark::State& state) {
    Engine::Runtime runtime;
    const int objects = static_cast<int>(state.range(0));
    for (int i = 0; i < objects; ++i) {
        auto object = runtime.CreateObject("Object" + std::to_string(i));
        for (int c = 0; c < 5; ++c)
            object->AddComponent<Idle>();
    }
    // An untimed first frame keeps the work done once for new components out of the measurement.
    runtime.Step();
    for (auto _ : state)
        runtime.Step();
    state.counters["components"] = objects * 5.0;
}
BENCHMARK(FrameWithObjects)->Arg(1000)->Unit(benchmark::kMicrosecond);

void BroadcastThroughTree(benchmark::State& state) {
    Engine::Runtime runtime;
    const int objects = static_cast<int>(state.range(0));
    auto root = runtime.CreateObject("Root");
    root->AddComponent<Idle>();
    // A tree ten wide at each level.
    std::vector<Engine::Transform*> parents{&root->transform};
    // The parent's index is (i - 1) / 10: nodes 1 to 10 hang under the root, 11 to 20 under node
    // 1. It is always below i, so the parent already exists.
    for (int i = 1; i < objects; ++i) {
        auto object = runtime.CreateObject("Node", parents[static_cast<std::size_t>(i - 1) / 10]);
        object->AddComponent<Idle>();
        parents.push_back(&object->transform);
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(root->BroadcastMessage("OnPing"));
}
BENCHMARK(BroadcastThroughTree)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
