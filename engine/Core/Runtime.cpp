/*
 * Turns elapsed wall time into frames and carries each frame through its passes, while shared
 * queues and lists keep objects valid as their own callbacks create and destroy others. Step and
 * Advance both end in RunFrame, which moves the clocks before it calls hooks, systems and
 * components. Attached components wait in the phase lists until the next pass reads them. Deferred
 * destruction first runs callbacks and marks things as destroyed, and owning pointers are let go
 * only after LeavePhaseLists has dropped the raw ones. Exceptions from component calls and hooks
 * are logged, so the rest of the frame still runs.
 */
#include "engine/Core/Runtime.h"

#include "engine/Input/InputSystem.h"
#include "engine/UI/ImmediateGui.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <iterator>
#include <stdexcept>

#include "engine/Core/Log.h"
#include "engine/Core/SceneManager.h"
#include "engine/Core/ThreadPool.h"

namespace Engine {

namespace {
// Top of a stack of runtimes linked through `previous`: each new one covers the last, and its
// destructor uncovers it again. Runtimes that overlap must therefore end in the reverse order of
// their making.
Runtime* current = nullptr;
}

Runtime::Runtime() : Runtime(Options{}) {}

Runtime::Runtime(Options options)
    : options(options),
      random(options.randomSeed),
      mainThread(std::this_thread::get_id()),
      previous(current) {
    // Set before the services are built, so Current() already answers with this runtime during
    // their construction. `previous` took the old value in the initialiser list.
    current = this;
    scenes = std::make_unique<SceneManager>(*this);
    input = std::make_unique<InputSystem>();
    gui = std::make_unique<ImmediateGui>();
    persistentSceneId = scenes->CreatePersistentScene();
}

Runtime::~Runtime() {
    // Routines go first, while their owners and the HTTP client they may use still exist.
    routines.StopEverything();
    // Everything goes, children with their roots.
    std::vector<std::shared_ptr<GameObject>> roots;
    // The roots are collected before any is destroyed, since OnDestroy callbacks may add to
    // `objects` and upset a loop over it. The shared pointers also keep each root valid if another
    // root's callback destroys it first, which the check below then skips.
    for (const auto& object : objects) {
        if (object->transform.Parent() == nullptr)
            roots.push_back(object);
    }
    for (const auto& root : roots) {
        if (!root->IsDestroyed())
            DestroyNow(*root);
    }
    // The phase lists hold raw component pointers, so they are emptied before the objects that own
    // the components are let go.
    for (PhaseList& list : phaseLists)
        list = {};
    objects.clear();
    physics.reset();
    pool.reset();
    scenes.reset();
    // Put back only now, because the callbacks and destructors above may still ask for Current().
    current = previous;
}

Runtime& Runtime::Current() {
    if (current == nullptr)
        throw std::logic_error("no engine runtime is running");
    return *current;
}

bool Runtime::HasCurrent() {
    return current != nullptr;
}

ThreadPool& Runtime::Pool() {
    if (!pool)
        pool = std::make_unique<ThreadPool>(options.poolThreads);
    return *pool;
}

HttpClient& Runtime::Http() {
    if (!http)
        http = std::make_unique<HttpClient>();
    return *http;
}

// `phase` is only text for the log; whether the component is live or started is the caller's
// check. A call that throws still counts as made: callers set flags such as `started` beforehand,
// so a failing Start is not tried again.
void Runtime::Guard(const char* phase, Component& component, void (Component::*call)()) {
    try {
        (component.*call)();
    } catch (const std::exception& e) {
        const char* owner = component.gameObject ? component.gameObject->name.c_str() : "?";
        Log::Error("{} of {} on {} failed: {}", phase, component.Type().Name(), owner, e.what());
    } catch (...) {
        Log::Error("{} of {} failed with an unknown exception", phase, component.Type().Name());
    }
}

void Runtime::ProfileType(const ComponentType* type) {
    if (type != nullptr)
        profiledTime = std::chrono::nanoseconds{0};
    profiledType = type;
}

// Types are compared by address, so a component of a derived type is not clocked. Guard lets no
// exception out, so the time of a failing call is added too.
void Runtime::FrameCall(const char* phase, Component& component, void (Component::*call)()) {
    if (profiledType == nullptr || &component.Type() != profiledType) {
        Guard(phase, component, call);
        return;
    }
    const auto start = std::chrono::steady_clock::now();
    Guard(phase, component, call);
    profiledTime += std::chrono::steady_clock::now() - start;
}

// The growing id and the place at the end of `objects` must go together: ComesBefore sorts by id,
// and the result has to match a walk of the list. The object is listed and has its scene before
// SetParent runs.
Handle<GameObject> Runtime::CreateObject(std::string name, Transform* parent) {
    auto object = std::make_shared<GameObject>(*this, std::move(name), nextId++);
    object->sceneId = scenes->ActiveSceneId();
    objects.push_back(object);
    LayoutChanged();
    if (parent != nullptr)
        object->transform.SetParent(parent, false);
    return object->Self();
}

void Runtime::Destroy(GameObject& object, float delay) {
    if (object.IsDestroyed())
        return;
    // Keeps only a weak pointer and the due time: asked at scaled time 10 with a delay of 0.5, the
    // object is queued by the first destruction phase at 10.5 or later. Until then it is not
    // flagged, so Find still returns it. Zero, negative and NaN delays fall through to the queue
    // at once.
    if (delay > 0.0f) {
        delayedDestroys.push_back({object.weak_from_this(), time.time + delay});
        return;
    }
    QueueDestroy(object);
}

void Runtime::QueueDestroy(GameObject& object) {
    if (object.destroyQueued)
        return;
    // One flag with two uses: it keeps the object to a single queue entry, and it hides the object
    // from the Find functions for the rest of the frame.
    object.destroyQueued = true;
    destroyQueue.push_back(object.weak_from_this());
}

void Runtime::Destroy(Component& component) {
    if (component.IsDestroyed())
        return;
    // The same component may be queued twice; ProcessDestruction skips the second entry because
    // the first has marked it destroyed.
    componentDestroyQueue.push_back(component.weak_from_this());
}

void Runtime::DestroyImmediate(GameObject& object) {
    if (object.IsDestroyed())
        return;
    // The sweep may drop the list's owning pointer, so this one keeps the object valid until the
    // function returns.
    std::shared_ptr<GameObject> keep = object.shared_from_this();
    DestroyNow(object);
    // Inside a frame the passes walk the object list by index: the entry stays, marked
    // destroyed, until the frame's destruction phase.
    if (!stepping)
        SweepDestroyedObjects();
}

void Runtime::DontDestroyOnLoad(GameObject& object) {
    Transform& root = object.transform.Root();
    // Each object records a scene, but RootObjects compares only the ids of roots, so changing the
    // root's id moves the whole tree in its answer.
    root.gameObject->sceneId = persistentSceneId;
}

void Runtime::DestroyNow(GameObject& object) {
    // Works depth first: descendants are finished before this object's own components. The copy
    // keeps the loop steady while each child detaches itself from this object.
    std::vector<Transform*> children = object.transform.Children();
    for (Transform* child : children) {
        if (!child->gameObject->IsDestroyed())
            DestroyNow(*child->gameObject);
    }
    // The size is read again each turn and `c` holds the component, because a callback may add
    // components to this object. Those are then destroyed as well.
    for (std::size_t i = 0; i < object.components.size(); ++i) {
        std::shared_ptr<Component> c = object.components[i];
        if (!c->IsDestroyed())
            DestroyComponentNow(*c);
    }
    if (object.transform.poseListed)
        ForgetMovedPose(object.transform);
    object.transform.DetachFromParent();
    // Marked only after the component callbacks, so OnDisable and OnDestroy still find their
    // object undestroyed. The flag below is what makes the next sweep walk the list.
    object.MarkDestroyed();
    objectsDestroyed = true;
}

// Routines stop first, so none resumes on a component that is being taken down. `live` is cleared
// before OnDisable, so the callback already sees it false. A disabled component that was awoken
// gets OnDestroy alone; one neither live nor awoken gets no callback.
void Runtime::DestroyComponentNow(Component& c) {
    routines.StopAll(c);
    if (c.live) {
        c.live = false;
        Guard("OnDisable", c, &Component::OnDisable);
    }
    if (c.awoken)
        Guard("OnDestroy", c, &Component::OnDestroy);
    c.MarkDestroyed();
}

Handle<GameObject> Runtime::Find(std::string_view nameOrPath) const {
    auto usable = [](const GameObject& o) {
        return !o.IsDestroyed() && !o.destroyQueued && o.ActiveInHierarchy();
    };
    if (nameOrPath.find('/') == std::string_view::npos) {
        for (const auto& object : objects) {
            if (object->name == nameOrPath && usable(*object))
                return object->Self();
        }
        return {};
    }
    // A slash was found above, so the text is not empty and front() is valid. "/A/B/C" and "A/B/C"
    // both give the root name "A" and the rest "B/C".
    if (nameOrPath.front() == '/')
        nameOrPath.remove_prefix(1);
    std::size_t slash = nameOrPath.find('/');
    std::string_view rootName = nameOrPath.substr(0, slash);
    std::string_view rest = slash == std::string_view::npos ? "" : nameOrPath.substr(slash + 1);
    // Several roots may share a name: when one lacks the path, or what it finds is inactive or
    // about to be destroyed, the search goes on to the next.
    for (const auto& object : objects) {
        if (object->transform.Parent() != nullptr || object->name != rootName)
            continue;
        if (Transform* found = object->transform.Find(rest)) {
            if (usable(*found->gameObject))
                return found->gameObject->Self();
        }
    }
    return {};
}

Handle<GameObject> Runtime::FindWithTag(std::string_view tag) const {
    for (const auto& object : objects) {
        if (object->tag == tag && !object->IsDestroyed() && !object->destroyQueued &&
            object->ActiveInHierarchy())
            return object->Self();
    }
    return {};
}

std::vector<Handle<GameObject>> Runtime::FindObjectsWithTag(std::string_view tag) const {
    std::vector<Handle<GameObject>> found;
    for (const auto& object : objects) {
        if (object->tag == tag && !object->IsDestroyed() && !object->destroyQueued &&
            object->ActiveInHierarchy())
            found.push_back(object->Self());
    }
    return found;
}

// Unlike the Find functions, this also returns inactive roots and those already queued for
// destruction.
std::vector<Handle<GameObject>> Runtime::RootObjects(int sceneId) const {
    std::vector<Handle<GameObject>> roots;
    for (const auto& object : objects) {
        if (object->transform.Parent() == nullptr && object->sceneId == sceneId &&
            !object->IsDestroyed())
            roots.push_back(object->Self());
    }
    return roots;
}

void Runtime::Track(Component& component, const ComponentType& as) {
    std::vector<Component*>& list = tracked[&as];
    // Tracking twice leaves the component at its first place in the list. The search is linear, as
    // is the one in Untrack, which keeps the order of the others.
    if (std::find(list.begin(), list.end(), &component) == list.end())
        list.push_back(&component);
}

void Runtime::Untrack(Component& component, const ComponentType& as) {
    auto it = tracked.find(&as);
    if (it != tracked.end())
        std::erase(it->second, &component);
}

const std::vector<Component*>& Runtime::Tracked(const ComponentType& type) const {
    // Gives types that were never tracked an empty list to refer to. The result is the live list
    // and not a copy, so Track and Untrack change it under a caller that is looping over it.
    static const std::vector<Component*> none;
    auto it = tracked.find(&type);
    return it == tracked.end() ? none : it->second;
}

// `startQueued` prevents a second entry when a component is switched off and on before the start
// phase. RunStartPhase clears it on taking the entry, so a component that was off at that moment
// is queued again when it next goes live.
void Runtime::NotifyLive(Component& component) {
    if (component.started || component.startQueued)
        return;
    component.startQueued = true;
    startQueue.push_back(component.weak_from_this());
}

namespace {

// Object and component order: objects are listed in the order they were made (their ids
// grow), an object's components in the order they were added.
bool ComesBefore(const Component* a, const Component* b) {
    const GameObject* oa = a->gameObject;
    const GameObject* ob = b->gameObject;
    if (oa != ob)
        return oa->InstanceId() < ob->InstanceId();
    for (const auto& c : oa->Components()) {
        if (c.get() == a)
            return true;
        if (c.get() == b)
            return false;
    }
    return false;
}

}  // namespace

bool Runtime::TakesPhase(const Component& component, unsigned phase) {
    const ComponentType& type = component.Type();
    // A class of its own without the type macro may override anything.
    return (type.FramePhases() & phase) != 0 || !type.IsExactTypeOf(component);
}

void Runtime::JoinPhaseLists(Component& attached) {
    for (unsigned index = 0; index < std::size(phaseLists); ++index) {
        // List `index` serves phase bit 1 << index, and PhaseMembers turns the bit back with
        // countr_zero: bit 4 is list 2. Callers there must pass exactly one bit.
        if (TakesPhase(attached, 1u << index))
            phaseLists[index].joined.push_back(&attached);
    }
}

void Runtime::LeavePhaseLists() {
    auto gone = [](const Component* c) { return c->IsDestroyed() || c->gameObject->IsDestroyed(); };
    for (PhaseList& list : phaseLists) {
        std::erase_if(list.components, gone);
        std::erase_if(list.joined, gone);
    }
}

std::vector<Component*> Runtime::WalkPhaseMembers(unsigned phase) const {
    std::vector<Component*> members;
    for (const auto& object : objects) {
        for (const auto& c : object->components) {
            if (TakesPhase(*c, phase) && !c->IsDestroyed() && !object->IsDestroyed())
                members.push_back(c.get());
        }
    }
    return members;
}

const std::vector<Component*>& Runtime::PhaseMembers(unsigned phase) {
    PhaseList& list = phaseLists[std::countr_zero(phase)];
    if (list.joined.empty())
        return list.components;
    // Mostly new components of new objects, which go at the end.
    std::vector<Component*>& joined = list.joined;
    if (!std::is_sorted(joined.begin(), joined.end(), ComesBefore))
        std::sort(joined.begin(), joined.end(), ComesBefore);
    // Kept as a count, since the insert may reallocate and invalidate iterators.
    const auto kept = static_cast<std::ptrdiff_t>(list.components.size());
    list.components.insert(list.components.end(), joined.begin(), joined.end());
    joined.clear();
    auto middle = list.components.begin() + kept;
    // Both halves are sorted, so comparing the two elements at the seam tells whether a merge is
    // needed. With object ids 1, 2, 5 kept, joining 6 and 7 needs none, while joining 3 merges
    // into 1, 2, 3, 5.
    if (kept > 0 && ComesBefore(*middle, *(middle - 1)))
        std::inplace_merge(list.components.begin(), middle, list.components.end(), ComesBefore);
#ifndef NDEBUG
    // The order decides who acts first each frame: it must be the one a walk of every object
    // gives (destroyed components, which no pass calls, aside).
    std::vector<Component*> live;
    for (Component* c : list.components) {
        if (!c->IsDestroyed() && !c->gameObject->IsDestroyed())
            live.push_back(c);
    }
    if (live != WalkPhaseMembers(phase)) {
        Log::Error("Engine phase list {} is out of object and component order", phase);
        std::abort();
    }
#endif
    return list.components;
}

template <typename F>
void Runtime::ForEachLive(unsigned phase, F&& call) {
    // Objects and components made during the pass are not started yet, so the members at its
    // start are all it can visit; none is freed before the frame's destruction phase.
    const std::vector<Component*>& members = PhaseMembers(phase);
    const std::size_t count = members.size();
    for (std::size_t i = 0; i < count; ++i) {
        Component* c = members[i];
        const GameObject* object = c->gameObject;
        // Tested for each component just before its call and not once for the pass, because an
        // earlier call in the same pass may have disabled or destroyed it.
        if (!object->ActiveInHierarchy() || object->IsDestroyed())
            continue;
        if (c->live && c->started && !c->IsDestroyed())
            call(*c);
    }
}

void Runtime::RunStartPhase() {
    // Components that become live during a Start are started in the same phase.
    for (std::size_t i = 0; i < startQueue.size(); ++i) {
        // Read by index, since a Start may append to the queue and reallocate it; the shared
        // pointer keeps the component alive through its own Start.
        std::shared_ptr<Component> c = startQueue[i].lock();
        if (!c)
            continue;
        c->startQueued = false;
        if (c->started || !c->live || c->IsDestroyed())
            continue;
        c->started = true;
        Guard("Start", *c, &Component::Start);
    }
    startQueue.clear();
}

void Runtime::RunHooks(std::vector<HookEntry>& hooks) {
    // Hooks may add or remove hooks while they run. The copy means an added one first runs next
    // time, and a removed one that is still to come runs once more.
    std::vector<HookEntry> snapshot = hooks;
    for (HookEntry& entry : snapshot) {
        try {
            entry.hook();
        } catch (const std::exception& e) {
            Log::Error("Engine hook failed: {}", e.what());
        } catch (...) {
            Log::Error("Engine hook failed with an unknown exception");
        }
    }
}

void Runtime::RunFixedSteps() {
    int steps = 0;
    // The fixed clock follows the scaled clock without passing it, but for a tiny allowance for
    // rounding. With a step of 0.02 and both clocks at zero, a scaled time of 0.0167 runs no step,
    // 0.0333 runs one (to 0.02) and 0.05 another (to 0.04).
    while (time.fixedTime + time.fixedDeltaTime <= time.time + 1e-9) {
        // Reached only when one more step is due after the limit: with a limit of 3, three steps
        // run and a fourth due one brings the clocks level. Otherwise the backlog would carry over
        // into the following frames.
        if (steps == time.maximumFixedStepsPerFrame) {
            time.fixedTime = time.time;  // the rest of a long frame is dropped
            break;
        }
        ++steps;
        // Moved before the calls, so FixedUpdate and the physics hooks see the time at the end of
        // their step.
        time.fixedTime += time.fixedDeltaTime;
        time.inFixedStep = true;
        ForEachLive(ComponentType::FixedUpdatePhase,
                    [this](Component& c) { FrameCall("FixedUpdate", c, &Component::FixedUpdate); });
        RunHooks(physicsHooks);
        time.inFixedStep = false;
    }
}

void Runtime::RunEndOfFrame() {
    routines.RunEndOfFramePhase(time);
    std::vector<Hook> actions;
    // The swap makes each action run once and leaves the member empty, so an action that calls
    // AtEndOfFrame queues for the next frame and does not disturb this loop.
    actions.swap(endOfFrame);
    for (Hook& action : actions) {
        try {
            action();
        } catch (const std::exception& e) {
            Log::Error("End-of-frame action failed: {}", e.what());
        } catch (...) {
            Log::Error("End-of-frame action failed with an unknown exception");
        }
    }
}

void Runtime::TakeMovedPoses(std::vector<Transform*>& into) {
    into.clear();
    // Swapping also hands the caller's old storage back for reuse. The pointers taken are raw and
    // out of ForgetMovedPose's reach, so they are good only while their objects live.
    into.swap(movedPoses);
    for (Transform* moved : into)
        moved->poseListed = false;
}

void Runtime::ForgetMovedPose(Transform& gone) {
    gone.poseListed = false;
    std::erase(movedPoses, &gone);
}

void Runtime::ProcessDestruction() {
    // Due objects join the destroy queue before it is drained, so they go in this same frame. An
    // entry whose object is already gone is simply dropped.
    for (auto it = delayedDestroys.begin(); it != delayedDestroys.end();) {
        if (time.time >= it->at) {
            if (auto object = it->object.lock())
                QueueDestroy(*object);
            it = delayedDestroys.erase(it);
        } else {
            ++it;
        }
    }
    std::vector<std::weak_ptr<Component>> components;
    // Taken as one batch: a component queued by a callback during this phase waits for the next
    // frame, whereas objects queued that way still go in this one.
    components.swap(componentDestroyQueue);
    // Held until they have left the phase lists.
    std::vector<std::shared_ptr<Component>> removed;
    for (auto& weak : components) {
        std::shared_ptr<Component> c = weak.lock();
        if (!c || c->IsDestroyed())
            continue;
        DestroyComponentNow(*c);
        if (c->gameObject != nullptr && std::erase(c->gameObject->components, c) > 0) {
            LayoutChanged();
            removed.push_back(std::move(c));
        }
    }
    if (!removed.empty())
        LeavePhaseLists();
    removed.clear();
    // Destruction can queue more (an OnDestroy destroying another object): loop until done.
    while (!destroyQueue.empty()) {
        std::vector<std::weak_ptr<GameObject>> queued;
        queued.swap(destroyQueue);
        for (auto& weak : queued) {
            if (std::shared_ptr<GameObject> object = weak.lock()) {
                if (!object->IsDestroyed())
                    DestroyNow(*object);
            }
        }
    }
    SweepDestroyedObjects();
}

void Runtime::SweepDestroyedObjects() {
    // Most frames destroy nothing: the object list is walked only after a destruction.
    if (!objectsDestroyed)
        return;
    objectsDestroyed = false;
    // Must come before the erase: it reads the destroyed flags through raw pointers, and the erase
    // may free what they point to.
    LeavePhaseLists();
    if (std::erase_if(objects, [](const auto& o) { return o->IsDestroyed(); }) > 0)
        LayoutChanged();
}

// All four kinds of hook draw ids from one counter, so RemoveHook needs only the id and can look
// through every list. An unknown id removes nothing.
int Runtime::AddInputHook(Hook hook) {
    inputHooks.push_back({nextHookId, std::move(hook)});
    return nextHookId++;
}
int Runtime::AddPhysicsHook(Hook hook) {
    physicsHooks.push_back({nextHookId, std::move(hook)});
    return nextHookId++;
}
int Runtime::AddFrameEndHook(Hook hook) {
    frameEndHooks.push_back({nextHookId, std::move(hook)});
    return nextHookId++;
}
int Runtime::AddDrawHook(Hook hook) {
    drawHooks.push_back({nextHookId, std::move(hook)});
    return nextHookId++;
}
void Runtime::RemoveHook(int id) {
    for (auto* hooks : {&inputHooks, &physicsHooks, &frameEndHooks, &drawHooks}) {
        std::erase_if(*hooks, [id](const HookEntry& e) { return e.id == id; });
    }
}

void Runtime::AtEndOfFrame(Hook action) {
    endOfFrame.push_back(std::move(action));
}

void Runtime::Step() {
    Step(options.frameTime);
}

void Runtime::Step(float unscaledDeltaTime) {
    // Written as a negated test so that NaN becomes zero along with negative values.
    if (!(unscaledDeltaTime > 0.0f))
        unscaledDeltaTime = 0.0f;
    // The cap applies only to the scaled clock: 0.5 s of wall time with a maximum of 0.1 and a
    // time scale of 2 moves the scaled clock by 0.2 and the unscaled one by 0.5.
    RunFrame(unscaledDeltaTime, std::min(unscaledDeltaTime, time.maximumDeltaTime) * time.timeScale,
             true);
}

int Runtime::Advance(float unscaledDeltaTime, const std::function<bool()>& until) {
    if (!(unscaledDeltaTime > 0.0f))
        unscaledDeltaTime = 0.0f;
    if (until && until())
        return 0;
    if (!(time.timeScale > 0.0f)) {
        // Paused: the screens still run, the scaled clock stands.
        RunFrame(unscaledDeltaTime, 0.0f, true);
        return 1;
    }
    // The fraction of a frame carries over between calls. With frames of 1/60 s at scale 1, calls
    // of 1/120 s owe 0.5 and run none, then 1.0 and run one; at scale 20 a single call of 1/60 s
    // owes 20.
    owedFrames += static_cast<double>(std::min(unscaledDeltaTime, time.maximumDeltaTime)) *
                  time.timeScale / options.frameTime;
    // A frame owed but for rounding (20 x 1/60 s in frames of 1/60 s) is run now.
    int frames = static_cast<int>(owedFrames + 1e-6);
    if (frames > time.maximumFramesPerAdvance) {
        frames = time.maximumFramesPerAdvance;
        // Forgets the surplus, fraction included: with a limit of 100, owing 130.4 runs 100 and
        // leaves zero, so one long stall does not burden later calls.
        owedFrames = frames;
    }
    // The frame count may have been rounded up, as from 19.9999999 to 20; max keeps the tiny
    // negative rest from becoming a debt.
    owedFrames = std::max(0.0, owedFrames - frames);
    if (frames == 0) {
        // Nothing owed yet (a display faster than the frame time): the same state is drawn.
        RunHooks(drawHooks);
        return 0;
    }
    // The wall time is shared out evenly so the unscaled clock still follows real time: 20 frames
    // for 1/60 s get 1/1200 s each.
    const float unscaledShare = unscaledDeltaTime / static_cast<float>(frames);
    for (int frame = 0; frame < frames; ++frame) {
        // The first frame is left out because `until` was already asked at the top. Stopping here
        // means no frame with the draw flag will come, so the draw hooks are run directly.
        if (frame > 0 && until && until()) {
            owedFrames = 0;
            RunHooks(drawHooks);
            return frame;
        }
        RunFrame(unscaledShare, options.frameTime, frame + 1 == frames);
    }
    return frames;
}

void Runtime::RunFrame(float unscaledDeltaTime, float scaledDeltaTime, bool draw) {
    stepping = true;
    ++time.frameCount;
    time.unscaledDeltaTime = unscaledDeltaTime;
    time.deltaTime = scaledDeltaTime;
    time.time += time.deltaTime;
    time.unscaledTime += unscaledDeltaTime;
    time.drawnFrame = draw;
    // Computed before undrawnTime is reset. For three frames of 1/60 s in one Advance, the first
    // two leave 2/60 undrawn; the third, drawn, covers 3/60 and sets the sum back to zero.
    time.drawnDeltaTime = static_cast<float>(time.undrawnTime + time.deltaTime);
    time.undrawnTime = draw ? 0.0 : time.undrawnTime + time.deltaTime;

    RunHooks(inputHooks);
    input->ProcessFrame();
    gui->BeginFrame(*input);
    // Tests the pointer and does not call Http(), which would create a client just to poll it.
    if (http)
        http->Poll(time.time);
    // Loads come before the start phase, so components they bring live are started in this same
    // frame.
    scenes->ProcessLoads();
    RunStartPhase();
    RunFixedSteps();
    ForEachLive(ComponentType::UpdatePhase,
                [this](Component& c) { FrameCall("Update", c, &Component::Update); });
    routines.RunFramePhase(time);
    ForEachLive(ComponentType::LateUpdatePhase,
                [this](Component& c) { FrameCall("LateUpdate", c, &Component::LateUpdate); });
    // Goes straight to Guard and not through FrameCall, so OnGUI time is left out of the profiled
    // sum.
    ForEachLive(ComponentType::OnGUIPhase,
                [](Component& c) { Guard("OnGUI", c, &Component::OnGUI); });
    RunEndOfFrame();
    // Cleared before destruction: no pass walks the object list from here on, so a
    // DestroyImmediate called from an OnDestroy may sweep it at once.
    stepping = false;
    ProcessDestruction();
    RunHooks(frameEndHooks);
    if (draw)
        RunHooks(drawHooks);
}

void Runtime::RunFrames(int count) {
    for (int i = 0; i < count; ++i)
        Step();
}

// The condition is asked before each frame and once more after the last, so a budget of zero still
// gives its current answer without running a frame.
bool Runtime::RunUntil(const std::function<bool()>& condition, int maxFrames) {
    for (int i = 0; i < maxFrames; ++i) {
        if (condition())
            return true;
        Step();
    }
    return condition();
}

}  // namespace Engine
