#pragma once

#include <memory>
#include <vector>

#include "engine/Core/Routine.h"
#include "engine/Core/Time.h"

namespace Engine {

class Component;

// Runs the routines of every component: each is resumed at most once per phase when what
// it waits for has come. Routines die with their owner.
class RoutineScheduler {
public:
    RoutineHandle Start(const std::shared_ptr<Component>& owner, Routine routine);
    void Stop(const RoutineHandle& routine);
    void StopAll(const Component& owner);
    void StopEverything();

    // The routines phase of a frame, after the per-frame calls.
    void RunFramePhase(const TimeState& time);
    // After the late calls: routines waiting for the end of the frame.
    void RunEndOfFramePhase(const TimeState& time);

    std::size_t Count() const { return entries.size(); }
    // The owner of the routine being resumed right now (nested routines inherit it).
    std::shared_ptr<Component> CurrentOwner() const { return currentOwner.lock(); }

private:
    struct Entry {
        std::weak_ptr<Component> owner;
        const Component* ownerKey;
        Routine routine;
        std::shared_ptr<RoutineState> state;
        bool running = false;
    };

    void Resume(Entry& entry);
    bool Ready(Entry& entry, const TimeState& time, bool endOfFrame) const;
    // One pass over the routines that were there when it began: resumes those whose wait
    // has come (end of frame: those waiting for it).
    void ResumeReady(const TimeState& time, bool endOfFrame);
    void RemoveFinished();
    static bool OwnerGone(const Entry& entry);
    // Done, stopped, or its owner gone: not resumed again, removed when safe.
    static bool Finished(const Entry& entry);

    std::vector<std::unique_ptr<Entry>> entries;
    std::weak_ptr<Component> currentOwner;
    int depth = 0;
};

}  // namespace Engine
