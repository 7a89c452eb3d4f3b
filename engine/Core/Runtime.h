#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <vector>

#include "engine/Core/GameObject.h"
#include "engine/Core/Handle.h"
#include "engine/Core/QualitySettings.h"
#include "engine/Core/RandomSource.h"
#include "engine/Core/RoutineScheduler.h"
#include "engine/Core/Time.h"
#include "engine/Net/HttpClient.h"

namespace Engine {

class ImmediateGui;
class InputSystem;
class PhysicsWorld;
class SceneManager;
class ThreadPool;

// The engine: owns every object, the clocks, the scenes, the routines and the worker pool,
// and runs the frame loop. One frame, always in this order:
//   1. input hooks (the window queues what the player did), then the queued input events,
//      then the HTTP client's poll (replies of web requests arrive here)
//   2. scene loads that are due
//   3. Start of components that became live since the last start phase
//   4. physics steps at the fixed step (zero or more), each: FixedUpdate of every live
//      component, then the physics hooks (trigger callbacks)
//   5. Update of every live component
//   6. routines
//   7. LateUpdate of every live component
//   8. end-of-frame: routines waiting for it, then one-shot end-of-frame callbacks
//   9. deferred destruction (OnDisable, OnDestroy, then the handles read as missing)
//  10. frame-end hooks: the frame's state stands still from here to the next frame's input
//      hooks (a worker thread may read it meanwhile)
//  11. draw hooks (desktop only; the last frame of an Advance only)
// Objects are visited in creation order and components in the order they were added.
// The program's loop calls Advance once per drawn frame: the simulation moves in frames of
// the fixed frame time whatever the time scale, several per drawn frame when fast-forwarding,
// so a run at 20x real time rides exactly the frames of the run at 1x.
// There is one current runtime per process; tests make one each.
class Runtime {
public:
    struct Options {
        // The scaled time every frame of Advance (and of Step() at time scale 1) moves the
        // clock by, in seconds.
        float frameTime = 1.0f / 60.0f;
        std::uint64_t randomSeed = 1;
        unsigned poolThreads = 0;
    };

    Runtime();
    explicit Runtime(Options options);
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    static Runtime& Current();
    static bool HasCurrent();

    // Objects.
    Handle<GameObject> CreateObject(std::string name, Transform* parent = nullptr);
    // Marks the object (and its descendants) for destruction at the end of this frame, or
    // at the end of the first frame at least `delay` seconds later on the scaled clock.
    void Destroy(GameObject& object, float delay = 0.0f);
    void Destroy(Component& component);
    // Destroys at once; for tools and tests, not for game code inside a frame (where it is
    // safe, but skips the deferred order).
    void DestroyImmediate(GameObject& object);
    void DontDestroyOnLoad(GameObject& object);

    // Active objects only. A "/" path names a root object and then children.
    Handle<GameObject> Find(std::string_view nameOrPath) const;
    Handle<GameObject> FindWithTag(std::string_view tag) const;
    std::vector<Handle<GameObject>> FindObjectsWithTag(std::string_view tag) const;
    template <typename T>
    Handle<T> FindObjectOfType(bool includeInactive = false) const {
        for (const auto& object : objects) {
            if (object->destroyQueued || object->IsDestroyed())
                continue;
            if (!includeInactive && !object->ActiveInHierarchy())
                continue;
            if (auto found = object->GetComponent<T>())
                return found;
        }
        return {};
    }
    template <typename T>
    std::vector<Handle<T>> FindObjectsOfType(bool includeInactive = false) const {
        std::vector<Handle<T>> found;
        for (const auto& object : objects) {
            if (object->destroyQueued || object->IsDestroyed())
                continue;
            if (!includeInactive && !object->ActiveInHierarchy())
                continue;
            for (auto& c : object->GetComponents<T>())
                found.push_back(c);
        }
        return found;
    }
    // Root objects of a scene in creation order.
    std::vector<Handle<GameObject>> RootObjects(int sceneId) const;
    std::size_t ObjectCount() const { return objects.size(); }
    // Live components of a type queried every frame, in the order they went live. The type
    // keeps its entries current from OnEnable/OnDisable so a query needs no scene search.
    void Track(Component& component) { Track(component, component.Type()); }
    void Untrack(Component& component) { Untrack(component, component.Type()); }
    // The same under a base type `as`, so the components of all its kinds share one list.
    void Track(Component& component, const ComponentType& as);
    void Untrack(Component& component, const ComponentType& as);
    const std::vector<Component*>& Tracked(const ComponentType& type) const;

    // The frame loop.
    // One drawn frame of `unscaledDeltaTime` wall seconds: the frames of the fixed frame time
    // that the scaled clock owes by now (none, one, or several when the time scale is above
    // 1; at most Clock().maximumFramesPerAdvance, the rest dropped), drawn once after the
    // last. Paused (time scale 0) one frame runs that moves no scaled time, so screens still
    // answer. `until`, when given, is asked before each frame: once it holds, the frames still
    // owed are dropped (headless drivers stop on a condition at the same frame at any
    // scale). Only the last frame is a drawn one (Time::IsDrawnFrame); one that `until` stops
    // early draws its state as the last drawn frame presented it, and the next drawn frame
    // covers the time since. Returns the frames run.
    int Advance(float unscaledDeltaTime, const std::function<bool()>& until = {});
    // Single frames, for tests and tools: the scaled clock moves by the wall time times the
    // time scale (capped by maximumDeltaTime), however large that is.
    void Step();  // one frame of the fixed frame time
    void Step(float unscaledDeltaTime);
    void RunFrames(int count);
    // Runs frames until the condition holds or the frame budget is spent; true if it held.
    bool RunUntil(const std::function<bool()>& condition, int maxFrames);
    // Asks the program that drives the loop to end after the current frame.
    void Quit() { quitRequested = true; }
    bool QuitRequested() const { return quitRequested; }

    using Hook = std::function<void()>;
    int AddInputHook(Hook hook);
    int AddPhysicsHook(Hook hook);
    int AddFrameEndHook(Hook hook);
    int AddDrawHook(Hook hook);
    void RemoveHook(int id);
    // Runs once, at the end of the current frame (or the next one when called after it).
    void AtEndOfFrame(Hook action);

    // Services.
    // The HTTP client, made on first use and polled at the start of every frame.
    HttpClient& Http();
    TimeState& Clock() { return time; }
    const TimeState& Clock() const { return time; }
    RoutineScheduler& Routines() { return routines; }
    SceneManager& Scenes() { return *scenes; }
    InputSystem& Input() { return *input; }
    // The controls components place in their OnGUI step, kept until the frame is drawn.
    ImmediateGui& Gui() { return *gui; }
    ThreadPool& Pool();
    // The collision world, made on first use (main thread only).
    PhysicsWorld& Physics();
    QualitySettings& Quality() { return quality; }
    RandomSource& Random() { return random; }
    float FrameTime() const { return options.frameTime; }
    bool IsMainThread() const { return std::this_thread::get_id() == mainThread; }
    std::thread::id MainThreadId() const { return mainThread; }

    // The wall time one component type's per-frame calls take, for benches and tools: what
    // components of exactly that type spend in FixedUpdate, Update and LateUpdate, summed
    // from this call on (a new call starts from zero). Only that type is clocked, so the
    // rest of the frame runs as ever; none stops the clock and keeps the sum.
    void ProfileType(const ComponentType* type);
    std::chrono::nanoseconds ProfiledTime() const { return profiledTime; }

    // Called by the engine's object code.
    void NotifyLive(Component& component);
    // Counts the changes of any object's local pose or parent, for caches of world poses.
    void NoteTransformChanged() { ++transformChanges; }
    std::uint64_t TransformChanges() const { return transformChanges; }
    // Counts the changes of the object tree's shape: objects and components coming and
    // going, new parents, active flags; for caches of a walk of the tree. A new order of
    // siblings is not counted: it changes no object's place below its parent.
    void NoteTreeChanged() { ++treeChanges; }
    std::uint64_t TreeChanges() const { return treeChanges; }
    // Counts the changes of any object's layer, for what keeps objects by layer.
    void NoteLayerChanged() { ++layerChanges; }
    std::uint64_t LayerChanges() const { return layerChanges; }
    // The watched transforms (Transform::WatchPose) whose world pose or scale changed since
    // the last call, each once, in the order they first moved; the list starts anew.
    void TakeMovedPoses(std::vector<Transform*>& into);
    // For transforms.
    void NoteMovedPose(Transform& moved) { movedPoses.push_back(&moved); }
    void ForgetMovedPose(Transform& gone);
    // Runs one engine call on a component; an exception is logged and goes no further.
    static void Guard(const char* phase, Component& component, void (Component::*call)());
    int PersistentSceneId() const { return persistentSceneId; }

private:
    friend class GameObject;
    friend class SceneManager;
    friend class SceneLoader;

    struct HookEntry {
        int id;
        Hook hook;
    };
    struct DelayedDestroy {
        std::weak_ptr<GameObject> object;
        double at;
    };

    // The components whose class has a per-frame call, in object and component order, kept
    // up to date as components come and go: a pass over the list never meets a change, since
    // what joins waits in `joined` until the next pass begins and what goes leaves between
    // frames, so each change costs its own share and not a walk of every object.
    struct PhaseList {
        std::vector<Component*> components;
        // Attached since the list was last read, in the order they came.
        std::vector<Component*> joined;
    };
    template <typename F>
    void ForEachLive(unsigned phase, F&& call);
    const std::vector<Component*>& PhaseMembers(unsigned phase);
    // The list a walk of every object's components gives, destroyed ones left out.
    std::vector<Component*> WalkPhaseMembers(unsigned phase) const;
    static bool TakesPhase(const Component& component, unsigned phase);
    void JoinPhaseLists(Component& attached);
    // Drops the destroyed components, and those of destroyed objects, from the phase lists;
    // before they are freed.
    void LeavePhaseLists();
    void LayoutChanged() { ++treeChanges; }
    void RunFrame(float unscaledDeltaTime, float scaledDeltaTime, bool draw);
    void RunStartPhase();
    void RunFixedSteps();
    void RunEndOfFrame();
    void ProcessDestruction();
    // Drops the destroyed objects from the object list.
    void SweepDestroyedObjects();
    void QueueDestroy(GameObject& object);
    void DestroyNow(GameObject& object);
    void DestroyComponentNow(Component& component);
    static void RunHooks(std::vector<HookEntry>& hooks);
    // One per-frame call, clocked when its component is of the profiled type.
    void FrameCall(const char* phase, Component& component, void (Component::*call)());

    Options options;
    TimeState time;
    RandomSource random;
    // Before the routines: a routine that goes away aborts its request on this client.
    std::unique_ptr<HttpClient> http;
    RoutineScheduler routines;
    std::unique_ptr<SceneManager> scenes;
    std::unique_ptr<InputSystem> input;
    std::unique_ptr<ImmediateGui> gui;
    std::unique_ptr<ThreadPool> pool;
    // Made by the physics library on first use (PhysicsWorld.cpp), which also knows how to
    // free it: the runtime itself links no collision library.
    std::shared_ptr<PhysicsWorld> physics;
    QualitySettings quality;
    bool quitRequested = false;
    // Frames of the fixed frame time the scaled clock owes Advance, below one between calls.
    double owedFrames = 0;
    std::thread::id mainThread;
    std::uint64_t nextId = 1;
    int persistentSceneId = -1;
    std::vector<std::shared_ptr<GameObject>> objects;
    // An object was destroyed since the object list was last swept.
    bool objectsDestroyed = false;
    std::uint64_t transformChanges = 0;
    std::uint64_t treeChanges = 0;
    std::uint64_t layerChanges = 0;
    std::vector<Transform*> movedPoses;
    PhaseList phaseLists[4];
    std::unordered_map<const ComponentType*, std::vector<Component*>> tracked;
    std::vector<std::weak_ptr<Component>> startQueue;
    std::vector<std::weak_ptr<GameObject>> destroyQueue;
    std::vector<std::weak_ptr<Component>> componentDestroyQueue;
    std::vector<DelayedDestroy> delayedDestroys;
    std::vector<Hook> endOfFrame;
    std::vector<HookEntry> inputHooks, physicsHooks, frameEndHooks, drawHooks;
    int nextHookId = 1;
    bool stepping = false;  // inside a frame's passes, before its destruction phase
    const ComponentType* profiledType = nullptr;
    std::chrono::nanoseconds profiledTime{0};
    Runtime* previous = nullptr;
};

}  // namespace Engine
