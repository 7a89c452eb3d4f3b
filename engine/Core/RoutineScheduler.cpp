/*
 * Runs coroutines for components: Start runs a routine to its first wait, and the two frame phases
 * resume it whenever that wait is over. Awaiters leave the wait in the routine's promise, Ready
 * judges it, and Resume clears it and continues the coroutine. Stopping only marks the shared
 * state; RemoveFinished later drops the entry and marks it done, which releases whoever waits for
 * it. The depth counter is above zero while a routine or a pass runs, and the stop calls remove
 * nothing until it is back at zero.
 */
#include "engine/Core/RoutineScheduler.h"

#include <algorithm>

#include "engine/Core/Component.h"
#include "engine/Core/GameObject.h"
#include "engine/Core/Log.h"
#include "engine/Core/Runtime.h"

namespace Engine {

// An invalid routine gives an empty handle, which reads as done. Entries are held by pointer, so
// the reference used below stays good when the routine starts others and the list grows during
// Resume.
RoutineHandle RoutineScheduler::Start(const std::shared_ptr<Component>& owner, Routine routine) {
    if (!routine.Valid())
        return {};
    auto entry = std::make_unique<Entry>();
    entry->owner = owner;
    // Only compared as an address in StopAll, never followed, so it may outlive the component.
    entry->ownerKey = owner.get();
    entry->state = routine.Promise().state;
    entry->routine = std::move(routine);
    Entry& added = *entry;
    entries.push_back(std::move(entry));
    RoutineHandle handle(added.state);
    Resume(added);
    return handle;
}

// Takes effect at the next removal; until then the entry stays in the list but is no longer
// resumed.
void RoutineScheduler::Stop(const RoutineHandle& routine) {
    if (routine.State())
        routine.State()->stopRequested = true;
}

void RoutineScheduler::StopAll(const Component& owner) {
    for (auto& entry : entries) {
        if (entry->ownerKey == &owner)
            entry->state->stopRequested = true;
    }
    // Inside a pass or a running routine, removal would shift the list under the loop that walks
    // it, so it is left to the end of the phase.
    if (depth == 0)
        RemoveFinished();
}

void RoutineScheduler::StopEverything() {
    for (auto& entry : entries)
        entry->state->stopRequested = true;
    if (depth == 0)
        RemoveFinished();
}

bool RoutineScheduler::Finished(const Entry& entry) {
    return entry.routine.Done() || entry.state->stopRequested || OwnerGone(entry);
}

bool RoutineScheduler::OwnerGone(const Entry& entry) {
    std::shared_ptr<Component> owner = entry.owner.lock();
    return !owner || owner->IsDestroyed();
}

void RoutineScheduler::Resume(Entry& entry) {
    // A coroutine may be resumed only while suspended, so one that is already running is left
    // alone.
    if (entry.running || entry.routine.Done() || entry.state->stopRequested)
        return;
    // Resume nests when a running routine starts another. Putting the outer owner back lets the
    // outer routine await further nested routines under its own component.
    std::weak_ptr<Component> previousOwner = currentOwner;
    currentOwner = entry.owner;
    entry.running = true;
    ++depth;
    entry.routine.Promise().wait = Wait::None{};
    entry.routine.Resume();
    --depth;
    entry.running = false;
    currentOwner = previousOwner;
    if (entry.routine.Done()) {
        entry.state->done = true;
        // The promise keeps the exception, and it is rethrown here only to log its text. It does
        // not leave Resume, so other routines go on, and a waiter sees this one as done, not as
        // failed.
        if (entry.routine.Promise().error) {
            try {
                std::rethrow_exception(entry.routine.Promise().error);
            } catch (const std::exception& e) {
                Log::Error("Routine stopped by an exception: {}", e.what());
            } catch (...) {
                Log::Error("Routine stopped by an unknown exception");
            }
        }
    }
}

bool RoutineScheduler::Ready(Entry& entry, const TimeState& time, bool endOfFrame) const {
    const Wait::Any& wait = entry.routine.Promise().wait;
    if (endOfFrame)
        return std::holds_alternative<Wait::EndOfFrame>(wait);
    return std::visit(
        [&](const auto& w) -> bool {
            using W = std::decay_t<decltype(w)>;
            if constexpr (std::is_same_v<W, Wait::None>) {
                return true;
            } else if constexpr (std::is_same_v<W, Wait::NextFrame>) {
                // The frame must be a later one: a wait begun in frame 10 is not ready before
                // frame 11. The timed waits below share this test, so waiting 0 seconds still
                // skips to another frame.
                return time.frameCount > w.frame;
            } else if constexpr (std::is_same_v<W, Wait::Seconds>) {
                return time.frameCount > w.frame && time.time >= w.resumeAt;
            } else if constexpr (std::is_same_v<W, Wait::SecondsRealtime>) {
                return time.frameCount > w.frame && time.unscaledTime >= w.resumeAt;
            } else if constexpr (std::is_same_v<W, Wait::EndOfFrame>) {
                return false;
            } else if constexpr (std::is_same_v<W, Wait::Until>) {
                return w.condition();
            } else if constexpr (std::is_same_v<W, Wait::Routine>) {
                return !w.other || w.other->done;
            } else {
                return w.ready();
            }
        },
        wait);
}

void RoutineScheduler::ResumeReady(const TimeState& time, bool endOfFrame) {
    // New routines started during the pass have already run to their first wait.
    std::size_t count = entries.size();
    // The second bound keeps the index valid should the list become shorter than the count taken
    // before the pass.
    for (std::size_t i = 0; i < count && i < entries.size(); ++i) {
        Entry& entry = *entries[i];
        if (Finished(entry))
            continue;
        try {
            if (Ready(entry, time, endOfFrame))
                Resume(entry);
        } catch (const std::exception& e) {
            // A throwing wait condition stops its own routine only, and the pass moves on to the
            // next entry.
            Log::Error("Routine wait failed: {}", e.what());
            entry.state->stopRequested = true;
        } catch (...) {
            Log::Error("Routine wait failed with an unknown exception");
            entry.state->stopRequested = true;
        }
    }
}

void RoutineScheduler::RunFramePhase(const TimeState& time) {
    // Marks stopped and ownerless routines done before the pass, so those waiting for them can
    // resume in it.
    RemoveFinished();
    // While the pass walks the entries, stops only mark them (a wait condition may stop
    // routines, its own among them); they are removed once the pass is over.
    ++depth;
    ResumeReady(time, false);
    // A routine that waits for another resumes in the frame the other one finishes.
    bool resumed = true;
    // Walks until nothing resumes, since one finish can free another. With entries A, B, C, where
    // A waits for B and B for C, and C finishing above, the first walk resumes B, the second
    // resumes A if B has finished, and a last one finds nothing. Other kinds of wait are not
    // looked at again here.
    while (resumed) {
        resumed = false;
        for (std::size_t i = 0; i < entries.size(); ++i) {
            Entry& entry = *entries[i];
            if (Finished(entry))
                continue;
            const auto* waitingFor = std::get_if<Wait::Routine>(&entry.routine.Promise().wait);
            if (waitingFor != nullptr && (!waitingFor->other || waitingFor->other->done)) {
                Resume(entry);
                resumed = true;
            }
        }
    }
    --depth;
    RemoveFinished();
}

void RoutineScheduler::RunEndOfFramePhase(const TimeState& time) {
    ++depth;
    ResumeReady(time, true);
    --depth;
    RemoveFinished();
}

// A running entry is kept even when stopped, because its coroutine frame is still executing and
// must not be destroyed. The partition is stable, so the remaining routines keep their start
// order.
void RoutineScheduler::RemoveFinished() {
    std::vector<std::unique_ptr<Entry>> removed;
    auto keep = std::stable_partition(entries.begin(), entries.end(), [](const auto& entry) {
        return entry->running || !Finished(*entry);
    });
    for (auto it = keep; it != entries.end(); ++it) {
        (*it)->state->done = true;
        // Moved out first, so the list is already consistent when destructors in the routine
        // frames call back into the scheduler.
        removed.push_back(std::move(*it));
    }
    entries.erase(keep, entries.end());
    // Routine frames are destroyed last: their locals may start or stop other routines.
    removed.clear();
}

// Awaiters that read the clock.

void NextFrame::await_suspend(std::coroutine_handle<Routine::promise_type> waiting) const {
    waiting.promise().wait = Wait::NextFrame{Runtime::Current().Clock().frameCount};
}

// Sets a moment on the scaled clock: at time 5.0, waiting 1.5 seconds gives 6.5, and the routine
// resumes in the first frame phase whose time has reached that.
void WaitForSeconds::await_suspend(std::coroutine_handle<Routine::promise_type> waiting) const {
    const TimeState& clock = Runtime::Current().Clock();
    waiting.promise().wait = Wait::Seconds{clock.time + seconds, clock.frameCount};
}

void WaitForSecondsRealtime::await_suspend(
    std::coroutine_handle<Routine::promise_type> waiting) const {
    const TimeState& clock = Runtime::Current().Clock();
    waiting.promise().wait = Wait::SecondsRealtime{clock.unscaledTime + seconds, clock.frameCount};
}

// Starts the nested routine at once, inside the outer one's Resume. If it ends without waiting,
// this returns true and the outer routine never suspends. The nested routine is an entry of its
// own, so Stop on the outer one does not stop it, while StopAll for the component reaches both.
bool NestedRoutineAwaiter::await_ready() {
    RoutineScheduler& scheduler = Runtime::Current().Routines();
    std::shared_ptr<Component> owner = scheduler.CurrentOwner();
    // The current owner is set only during Resume, so it is empty outside a running routine.
    if (!owner) {
        throw std::logic_error("a nested routine can only be awaited inside a running routine");
    }
    RoutineHandle started = scheduler.Start(owner, std::move(routine));
    state = started.State();
    return started.IsDone();
}

void NestedRoutineAwaiter::await_suspend(std::coroutine_handle<Routine::promise_type> waiting) {
    waiting.promise().wait = Wait::Routine{state};
}

}  // namespace Engine
