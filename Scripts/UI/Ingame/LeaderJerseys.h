#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/Engine.h"
#include "engine/UI/UI.h"

namespace Kelm {
class Rider;
class Session;
}  // namespace Kelm

// The leader's jerseys of a stage race's current stage, as the riders list, the name tags and
// the group badges show them: "JerseyGC", "JerseySprint", "JerseyKOM" (with its polka dots
// "JerseyKOM/Polka") and "JerseyYouth" under a common prefix, each shown when its leader is
// there, coloured from the race's competitions.
struct LeaderJerseys {
    static constexpr const char* Names[4] = {"JerseyGC", "JerseySprint", "JerseyKOM",
                                             "JerseyYouth"};
    static constexpr const char* PolkaName = "JerseyKOM/Polka";

    bool racing = false;  // only a race session shows jerseys
    std::shared_ptr<Kelm::Rider> leaders[4];
    Engine::Color colours[4];  // GC, sprint, the mountains' polka dots, youth

    // The leaders and colours of the session's race; no leaders outside a stage race.
    static LeaderJerseys Of(const Kelm::Session* session);

    // Shows or hides the five images under `root` + `prefix`; a jersey shows when its leader
    // exists and `here` says the leader is on this row, tag or group.
    void Apply(const Engine::GameObject& root, const std::string& prefix,
               const std::function<bool(const Kelm::Rider&)>& here) const;
};

// A child's component by path below `root`; none when the child or the component is missing.
template <typename T>
Engine::Handle<T> ChildPart(const Engine::GameObject& root, const std::string& path) {
    const Engine::Transform* found = root.transform.Find(path);
    return found ? found->gameObject->template GetComponent<T>() : Engine::Handle<T>();
}
