#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "engine/Core/Handle.h"
#include "engine/Math/Quaternion.h"
#include "engine/Math/Ray.h"
#include "engine/Math/Vector3.h"
#include "engine/Physics/QueryTriggerInteraction.h"
#include "engine/Physics/RaycastHit.h"

namespace Engine {

class AxisSweep;
class Collider;
class Runtime;
class Transform;
}  // namespace Engine
class btCollisionObject;
namespace Engine {

// The collision world of one runtime: every live collider, kept in step with its object's
// transform and layer before each query and each physics step, and the trigger contacts
// evaluated after each physics step. Queries answer from the colliders' current poses.
//
// Main thread only: colliders, queries and trigger callbacks must never be used from
// another thread (a query from another thread throws std::logic_error).
class PhysicsWorld {
public:
    static constexpr int AllLayers = -1;
    // Rays and sweeps without a length limit are cut here.
    static constexpr float MaxQueryDistance = 100000.0f;

    explicit PhysicsWorld(Runtime& runtime);
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // The nearest hit of a ray on the layers of the mask within maxDistance; nothing on a
    // miss.
    std::optional<RaycastHit> Raycast(
        const Ray& ray, float maxDistance = MaxQueryDistance, int layerMask = AllLayers,
        QueryTriggerInteraction triggers = QueryTriggerInteraction::Collide);
    // The first hit on the segment from start to end.
    std::optional<RaycastHit> Linecast(
        const Vector3& start, const Vector3& end, int layerMask = AllLayers,
        QueryTriggerInteraction triggers = QueryTriggerInteraction::Collide);
    // Every collider touching or inside the shape, each once, in the order they became live.
    std::vector<Handle<Collider>> OverlapSphere(
        const Vector3& center, float radius, int layerMask = AllLayers,
        QueryTriggerInteraction triggers = QueryTriggerInteraction::Collide);
    // A capsule between the centres of its two end spheres.
    std::vector<Handle<Collider>> OverlapCapsule(
        const Vector3& point0, const Vector3& point1, float radius, int layerMask = AllLayers,
        QueryTriggerInteraction triggers = QueryTriggerInteraction::Collide);
    // The first hit of a capsule swept along a direction; `ignore` is left out.
    std::optional<RaycastHit> CapsuleCast(
        const Vector3& point0, const Vector3& point1, float radius, const Vector3& direction,
        float maxDistance, int layerMask, const Collider* ignore,
        QueryTriggerInteraction triggers = QueryTriggerInteraction::Ignore);

    // The translation that separates collider a, placed at (positionA, rotationA), from
    // collider b at its pose: a unit direction and a distance. False when they do not
    // overlap or either collider is not live (direction zero, distance 0).
    bool ComputePenetration(const Collider& a, const Vector3& positionA,
                            const Quaternion& rotationA, const Collider& b,
                            const Vector3& positionB, const Quaternion& rotationB,
                            Vector3& direction, float& distance);

    // Brings every collider's pose, shape and layer up to date: the poses of the colliders
    // whose transforms moved since the last sync, and the layers when any object's changed.
    void SyncTransforms();
    // The trigger pass of one physics step (run by the runtime's physics hook).
    void UpdateTriggers();

    // For colliders.
    void Add(Collider& collider);
    void Remove(Collider& collider);
    void Resync(Collider& collider);

private:
    struct Bullet;
    struct TriggerPair {
        std::uint64_t first = 0, second = 0;  // collider serials, first < second
        Handle<Collider> a, b;
        std::pair<std::uint64_t, std::uint64_t> Key() const { return {first, second}; }
    };
    // A pair found in the current trigger pass, before any handle is made for it: bare
    // serials, which sort fast; the colliders of a pair that begins are looked up.
    struct PairKey {
        std::uint64_t first = 0, second = 0;
        // Where the first collider stands in the entries during the pass.
        std::uint32_t firstIndex = 0;
        std::pair<std::uint64_t, std::uint64_t> Key() const { return {first, second}; }
        bool operator<(const PairKey& o) const { return Key() < o.Key(); }
        bool operator==(const PairKey& o) const { return Key() == o.Key(); }
    };
    struct Entry {
        Collider* collider = nullptr;
        std::uint64_t serial = 0;
        bool inWorld = false;
        int layer = 0;
    };

    Entry* Find(const Collider& collider);
    // The registered collider with this serial; null when there is none.
    Collider* BySerial(std::uint64_t serial) const;
    void SyncEntry(Entry& entry);
    std::vector<Handle<Collider>> Overlap(btCollisionObject& query, int layerMask,
                                          QueryTriggerInteraction triggers);
    // Sorts the colliders the triggers may find for this step's trigger pass.
    void SortForTriggers();
    // Sorts a pass's pair keys by (first, second).
    void SortKeys(std::vector<PairKey>& keys);
    static void SendTrigger(const Handle<Collider>& receiver, const Handle<Collider>& other,
                            const char* message);

    Runtime& runtime;
    std::unique_ptr<Bullet> bullet;
    std::vector<Entry> entries;
    std::uint64_t nextSerial = 1;
    // The watched transforms that moved since the last sync, and the entries of their
    // colliders; kept to spare allocations per sync.
    std::vector<Transform*> movedPoses;
    std::vector<Entry*> movedEntries;
    // The runtime's count of layer changes as of the last look at every collider's layer.
    std::uint64_t seenLayerChanges = 0;
    // The trigger contacts of the last physics step, sorted.
    std::vector<TriggerPair> contacts;
    // The list the next pass's contacts are gathered in; kept to spare an allocation per pass.
    std::vector<TriggerPair> nextContacts;
    // The current pass's pairs; kept to spare an allocation per pass.
    std::vector<PairKey> contactKeys;
    // The key sort's buffers, kept to spare allocations per pass.
    std::vector<PairKey> sortedKeys;
    std::vector<std::uint32_t> bucketStarts, bucketFill;
    // The last mark given to a trigger's earlier finders; marks are never reused.
    std::uint64_t lastPairedMark = 0;
    // The trigger pass's broad phase.
    std::unique_ptr<AxisSweep> sweep;
    // The objects one contact query found; kept to spare an allocation per query.
    std::vector<const btCollisionObject*> found;
    int hookId = 0;
};

}  // namespace Engine
