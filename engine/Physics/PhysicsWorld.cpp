#include "engine/Physics/PhysicsWorld.h"

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include <algorithm>
#include <any>
#include <cmath>
#include <stdexcept>

#include "engine/Core/GameObject.h"
#include "engine/Core/Runtime.h"
#include "engine/Physics/AxisSweep.h"
#include "engine/Physics/BoxRoundContact.h"
#include "engine/Physics/BulletMath.h"
#include "engine/Physics/Collider.h"
#include "engine/Physics/LayerTrees.h"
#include "engine/Physics/PrimitiveOverlap.h"
#include "engine/Physics/SphereOnHeightField.h"

namespace Engine {

// The runtime's physics world is made here, so the runtime links no collision library.
PhysicsWorld& Runtime::Physics() {
    if (!physics)
        physics = std::make_shared<PhysicsWorld>(*this);
    return *physics;
}

using BulletMath::FromBt;
using BulletMath::ToBt;

// Queries walk the broadphase's trees and never its pair list, and the world has no
// dynamics step that would use it: the pairs are neither stored nor looked for when a
// collider moves.
struct PhysicsWorld::Bullet {
    Bullet() { broadphase.m_deferedcollide = true; }
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher{&configuration};
    btNullPairCache pairs;
    btDbvtBroadphase broadphase{&pairs};
    btCollisionWorld world{&dispatcher, &broadphase, &configuration};
    // The world's objects by layer, for rays.
    LayerTrees layers;
    // The trigger pass's shapes of the colliders in its sweep, by their tag there: each
    // worked out once a step rather than once a pair.
    std::vector<PrimitiveOverlap::Shape> sweptShapes;
    // Their trigger groups (0 for a collider that is no trigger), apart from the shapes so
    // that the test every candidate meets reads few bytes.
    std::vector<int> sweptGroups;
};

namespace {

Collider* ColliderOf(const btCollisionObject* object) {
    return object != nullptr ? static_cast<Collider*>(object->getUserPointer()) : nullptr;
}

bool Admits(const btBroadphaseProxy* proxy, int layerMask, QueryTriggerInteraction triggers,
            const btCollisionObject* ignore) {
    if ((proxy->m_collisionFilterGroup & layerMask) == 0)
        return false;
    const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    if (object == ignore)
        return false;
    const Collider* collider = ColliderOf(object);
    return collider != nullptr &&
           !(triggers == QueryTriggerInteraction::Ignore && collider->isTrigger);
}

struct RayCallback : btCollisionWorld::ClosestRayResultCallback {
    RayCallback(const btVector3& from, const btVector3& to, int mask, QueryTriggerInteraction t)
        : ClosestRayResultCallback(from, to), layerMask(mask), triggers(t) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return Admits(proxy, layerMask, triggers, nullptr);
    }
    int layerMask;
    QueryTriggerInteraction triggers;
};

struct SweepCallback : btCollisionWorld::ClosestConvexResultCallback {
    SweepCallback(const btVector3& from, const btVector3& to, int mask, QueryTriggerInteraction t,
                  const btCollisionObject* ignored)
        : ClosestConvexResultCallback(from, to), layerMask(mask), triggers(t), ignore(ignored) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return Admits(proxy, layerMask, triggers, ignore);
    }
    int layerMask;
    QueryTriggerInteraction triggers;
    const btCollisionObject* ignore;
};

// Collects every object the query object touches, once each. A pair reports one result per
// contact point, all in a row, and a query touches few objects: a look back suffices.
struct OverlapCallback : btCollisionWorld::ContactResultCallback {
    OverlapCallback(const btCollisionObject* self, int mask, QueryTriggerInteraction t,
                    const btCollisionDispatcher& d, std::vector<const btCollisionObject*>& into)
        : query(self), layerMask(mask), triggers(t), dispatcher(d), found(into) {
        found.clear();
    }
    // Pairs of simple shapes clearly apart or clearly touching are settled here, a box
    // against a round shape by the library's own detector, and only the rest go to the
    // library's narrow phase.
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        if (!Admitted(proxy))
            return false;
        return Decide(static_cast<const btCollisionObject*>(proxy->m_clientObject));
    }
    // Whether the query looks for the object at all.
    bool Admitted(const btBroadphaseProxy* proxy) const {
        return Admits(proxy, layerMask, triggers, query);
    }
    // Adds an admitted object when its verdict is settled here; true when it is left to the
    // library's narrow phase.
    bool Decide(const btCollisionObject* other) const { return Decide(other, nullptr, nullptr); }
    // The same, with both shapes worked out already (the query's as `mine`).
    bool Decide(const btCollisionObject* other, const PrimitiveOverlap::Shape* mine,
                const PrimitiveOverlap::Shape* theirs) const {
        if (SphereOnHeightField::Applies(*query, *other)) {
            if (SphereOnHeightField::Touches(*query, *other, dispatcher))
                Add(other);
            return false;
        }
        const PrimitiveOverlap::Verdict verdict = mine != nullptr && theirs != nullptr
                                                      ? PrimitiveOverlap::Classify(*mine, *theirs)
                                                      : PrimitiveOverlap::Classify(*query, *other);
        switch (verdict) {
            case PrimitiveOverlap::Verdict::Apart:
                return false;
            case PrimitiveOverlap::Verdict::Touching:
                Add(other);
                return false;
            case PrimitiveOverlap::Verdict::Unsure:
                break;
        }
        if (BoxRoundContact::Applies(*query, *other)) {
            if (BoxRoundContact::Touches(*query, *other))
                Add(other);
            return false;
        }
        return true;
    }
    btScalar addSingleResult(btManifoldPoint&, const btCollisionObjectWrapper* a, int, int,
                             const btCollisionObjectWrapper* b, int, int) override {
        Add(a->getCollisionObject() == query ? b->getCollisionObject() : a->getCollisionObject());
        return 0;
    }
    // The broadphase visits each object once, so its results come in one run: a look at the
    // last one found suffices.
    void Add(const btCollisionObject* other) const {
        if (found.empty() || found.back() != other)
            found.push_back(other);
    }
    const btCollisionObject* query;
    int layerMask;
    QueryTriggerInteraction triggers;
    const btCollisionDispatcher& dispatcher;
    std::vector<const btCollisionObject*>& found;
};

// The deepest contact between two objects, as the direction that moves `first` out.
struct PenetrationCallback : btCollisionWorld::ContactResultCallback {
    explicit PenetrationCallback(const btCollisionObject* a) : first(a) {}
    btScalar addSingleResult(btManifoldPoint& point, const btCollisionObjectWrapper* a, int, int,
                             const btCollisionObjectWrapper*, int, int) override {
        const float depth = -point.getDistance();
        if (depth > deepest) {
            deepest = depth;
            // The normal on the second object points towards the first.
            const btVector3 normal = point.m_normalWorldOnB;
            direction = a->getCollisionObject() == first ? normal : -normal;
        }
        return 0;
    }
    const btCollisionObject* first;
    float deepest = 0.0f;
    btVector3 direction{0, 0, 0};
};

std::optional<RaycastHit> MakeHit(const btCollisionObject* object, const btVector3& point,
                                  const btVector3& normal, float distance) {
    Collider* collider = ColliderOf(object);
    if (collider == nullptr)
        return std::nullopt;
    RaycastHit hit;
    hit.point = FromBt(point);
    hit.normal = FromBt(normal.normalized());
    hit.distance = distance;
    hit.collider = collider->SelfAs<Collider>();
    return hit;
}

bool UsableVector(const Vector3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// A temporary capsule between two end-sphere centres.
struct CapsuleQuery {
    CapsuleQuery(const Vector3& p0, const Vector3& p1, float radius)
        : shape(radius, Vector3::Distance(p0, p1)) {
        const Vector3 axis = p1 - p0;
        const Quaternion rotation = axis.SqrMagnitude() > 1e-12f
                                        ? Quaternion::FromToRotation(Vector3::up, axis)
                                        : Quaternion::identity;
        pose = BulletMath::Pose((p0 + p1) * 0.5f, rotation);
        object.setCollisionShape(&shape);
        object.setWorldTransform(pose);
    }
    btCapsuleShape shape;
    btTransform pose;
    btCollisionObject object;
};

}  // namespace

PhysicsWorld::PhysicsWorld(Runtime& owner)
    : runtime(owner), bullet(std::make_unique<Bullet>()), sweep(std::make_unique<AxisSweep>()) {
    hookId = runtime.AddPhysicsHook([this] { UpdateTriggers(); });
}

PhysicsWorld::~PhysicsWorld() {
    runtime.RemoveHook(hookId);
    for (Entry& entry : entries) {
        if (entry.inWorld)
            bullet->world.removeCollisionObject(entry.collider->CollisionObject());
        entry.collider->world = nullptr;
        entry.collider->serial = 0;
    }
}

// Entries are appended with rising serials and erased in place, so they stay sorted by serial.
PhysicsWorld::Entry* PhysicsWorld::Find(const Collider& collider) {
    if (collider.serial == 0)
        return nullptr;
    const auto it = std::lower_bound(
        entries.begin(), entries.end(), collider.serial,
        [](const Entry& entry, std::uint64_t serial) { return entry.serial < serial; });
    return it != entries.end() && it->collider == &collider ? &*it : nullptr;
}

Collider* PhysicsWorld::BySerial(std::uint64_t serial) const {
    const auto it =
        std::lower_bound(entries.begin(), entries.end(), serial,
                         [](const Entry& entry, std::uint64_t s) { return entry.serial < s; });
    return it != entries.end() && it->serial == serial ? it->collider : nullptr;
}

void PhysicsWorld::Add(Collider& collider) {
    if (Find(collider) != nullptr)
        return;
    collider.serial = nextSerial++;
    entries.push_back(Entry{&collider, collider.serial, false, 0});
    collider.transform->AddPoseWatch();
    SyncEntry(entries.back());
}

void PhysicsWorld::Remove(Collider& collider) {
    Entry* entry = Find(collider);
    if (entry == nullptr)
        return;
    if (entry->inWorld) {
        bullet->layers.Remove(*collider.CollisionObject());
        bullet->world.removeCollisionObject(collider.CollisionObject());
    }
    collider.transform->RemovePoseWatch();
    collider.serial = 0;
    entries.erase(entries.begin() + (entry - entries.data()));
}

void PhysicsWorld::Resync(Collider& collider) {
    if (Entry* entry = Find(collider))
        SyncEntry(*entry);
}

void PhysicsWorld::SyncEntry(Entry& entry) {
    Collider& collider = *entry.collider;
    const bool rebuild =
        collider.shapeDirty || !(collider.transform->LossyScale() == collider.builtScale);
    const int layer = collider.gameObject->layer;
    if (entry.inWorld && (rebuild || layer != entry.layer)) {
        bullet->layers.Remove(*collider.CollisionObject());
        bullet->world.removeCollisionObject(collider.CollisionObject());
        entry.inWorld = false;
    }
    const bool moved = collider.Sync();
    if (!entry.inWorld) {
        if (collider.CollisionShape() == nullptr)
            return;
        entry.layer = layer;
        const int group = layer >= 0 && layer < 32 ? static_cast<int>(1u << layer) : 0;
        bullet->world.addCollisionObject(collider.CollisionObject(), group, AllLayers);
        bullet->layers.Insert(*collider.CollisionObject(), layer);
        entry.inWorld = true;
    } else if (moved) {
        bullet->world.updateSingleAabb(collider.CollisionObject());
        bullet->layers.Update(*collider.CollisionObject());
    }
}

void PhysicsWorld::SyncTransforms() {
    if (!runtime.IsMainThread())
        throw std::logic_error("collision queries are for the main thread only");
    // Only the colliders whose transforms moved can have a new pose or scale, and only when
    // some object's layer changed can a collider have a new layer. They are brought up to
    // date in serial order, as a sync of every collider would.
    runtime.TakeMovedPoses(movedPoses);
    movedEntries.clear();
    for (Transform* moved : movedPoses) {
        for (const std::shared_ptr<Component>& component : moved->gameObject->Components()) {
            if (!component->Type().IsA(Collider::StaticType()))
                continue;
            if (Entry* entry = Find(static_cast<const Collider&>(*component)))
                movedEntries.push_back(entry);
        }
    }
    if (runtime.LayerChanges() != seenLayerChanges) {
        seenLayerChanges = runtime.LayerChanges();
        for (Entry& entry : entries) {
            if (entry.inWorld && entry.collider->gameObject->layer != entry.layer)
                movedEntries.push_back(&entry);
        }
    }
    if (movedEntries.empty())
        return;
    // Entries stand in serial order, so their addresses do too.
    std::sort(movedEntries.begin(), movedEntries.end());
    movedEntries.erase(std::unique(movedEntries.begin(), movedEntries.end()), movedEntries.end());
    for (Entry* entry : movedEntries)
        SyncEntry(*entry);
}

std::optional<RaycastHit> PhysicsWorld::Raycast(const Ray& ray, float maxDistance, int layerMask,
                                                QueryTriggerInteraction triggers) {
    if (!UsableVector(ray.origin) || ray.direction.SqrMagnitude() < 0.5f || !(maxDistance > 0.0f))
        return std::nullopt;
    const float length = std::min(maxDistance, MaxQueryDistance);
    SyncTransforms();
    const btVector3 from = ToBt(ray.origin);
    const btVector3 to = ToBt(ray.GetPoint(length));
    RayCallback callback(from, to, layerMask, triggers);
    callback.m_flags |= btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
    bullet->layers.RayTest(from, to, layerMask, callback);
    if (!callback.hasHit())
        return std::nullopt;
    return MakeHit(callback.m_collisionObject, callback.m_hitPointWorld, callback.m_hitNormalWorld,
                   callback.m_closestHitFraction * length);
}

std::optional<RaycastHit> PhysicsWorld::Linecast(const Vector3& start, const Vector3& end,
                                                 int layerMask, QueryTriggerInteraction triggers) {
    const Vector3 delta = end - start;
    const float length = delta.Magnitude();
    if (!(length > 0.0f))
        return std::nullopt;
    return Raycast(Ray(start, delta), length, layerMask, triggers);
}

std::vector<Handle<Collider>> PhysicsWorld::Overlap(btCollisionObject& query, int layerMask,
                                                    QueryTriggerInteraction triggers) {
    SyncTransforms();
    OverlapCallback callback(&query, layerMask, triggers, bullet->dispatcher, found);
    bullet->world.contactTest(&query, callback);
    // Only registered colliders are in the collision world, and their serials give the order
    // they became live in.
    std::vector<Collider*> colliders;
    colliders.reserve(found.size());
    for (const btCollisionObject* object : found)
        colliders.push_back(ColliderOf(object));
    std::sort(colliders.begin(), colliders.end(),
              [](const Collider* a, const Collider* b) { return a->serial < b->serial; });
    std::vector<Handle<Collider>> result;
    result.reserve(colliders.size());
    for (Collider* collider : colliders)
        result.push_back(collider->SelfAs<Collider>());
    return result;
}

std::vector<Handle<Collider>> PhysicsWorld::OverlapSphere(const Vector3& center, float radius,
                                                          int layerMask,
                                                          QueryTriggerInteraction triggers) {
    if (!UsableVector(center) || !(radius >= 0.0f) || !std::isfinite(radius))
        return {};
    btSphereShape shape(radius);
    btCollisionObject query;
    query.setCollisionShape(&shape);
    query.setWorldTransform(BulletMath::Pose(center, Quaternion::identity));
    return Overlap(query, layerMask, triggers);
}

std::vector<Handle<Collider>> PhysicsWorld::OverlapCapsule(const Vector3& point0,
                                                           const Vector3& point1, float radius,
                                                           int layerMask,
                                                           QueryTriggerInteraction triggers) {
    if (!UsableVector(point0) || !UsableVector(point1) || !(radius >= 0.0f) ||
        !std::isfinite(radius))
        return {};
    CapsuleQuery capsule(point0, point1, radius);
    return Overlap(capsule.object, layerMask, triggers);
}

std::optional<RaycastHit> PhysicsWorld::CapsuleCast(const Vector3& point0, const Vector3& point1,
                                                    float radius, const Vector3& direction,
                                                    float maxDistance, int layerMask,
                                                    const Collider* ignore,
                                                    QueryTriggerInteraction triggers) {
    const Vector3 unit = direction.Normalized();
    if (!UsableVector(point0) || !UsableVector(point1) || unit.SqrMagnitude() < 0.5f ||
        !(maxDistance > 0.0f) || !(radius > 0.0f))
        return std::nullopt;
    const float length = std::min(maxDistance, MaxQueryDistance);
    SyncTransforms();
    CapsuleQuery capsule(point0, point1, radius);
    btTransform to = capsule.pose;
    to.setOrigin(capsule.pose.getOrigin() + ToBt(unit * length));
    SweepCallback callback(capsule.pose.getOrigin(), to.getOrigin(), layerMask, triggers,
                           ignore != nullptr ? ignore->CollisionObject() : nullptr);
    bullet->world.convexSweepTest(&capsule.shape, capsule.pose, to, callback);
    if (!callback.hasHit())
        return std::nullopt;
    return MakeHit(callback.m_hitCollisionObject, callback.m_hitPointWorld,
                   callback.m_hitNormalWorld, callback.m_closestHitFraction * length);
}

bool PhysicsWorld::ComputePenetration(const Collider& a, const Vector3& positionA,
                                      const Quaternion& rotationA, const Collider& b,
                                      const Vector3& positionB, const Quaternion& rotationB,
                                      Vector3& direction, float& distance) {
    direction = Vector3::zero;
    distance = 0.0f;
    SyncTransforms();
    // Only live colliders have a current shape; a disabled one may hold a stale one.
    const Entry* entryA = Find(a);
    const Entry* entryB = Find(b);
    if (entryA == nullptr || entryB == nullptr || !entryA->inWorld || !entryB->inWorld)
        return false;
    auto place = [](const Collider& c, const Vector3& p, const Quaternion& r,
                    btCollisionObject& object) {
        Vector3 shapePosition;
        Quaternion shapeRotation;
        c.ShapePose(p, r, shapePosition, shapeRotation);
        object.setCollisionShape(c.CollisionShape());
        object.setWorldTransform(BulletMath::Pose(shapePosition, shapeRotation));
    };
    btCollisionObject first, second;
    place(a, positionA, rotationA, first);
    place(b, positionB, rotationB, second);
    // Shapes whose boxes are apart do not penetrate: the narrow phase is left out.
    btVector3 minA, maxA, minB, maxB;
    first.getCollisionShape()->getAabb(first.getWorldTransform(), minA, maxA);
    second.getCollisionShape()->getAabb(second.getWorldTransform(), minB, maxB);
    if (!TestAabbAgainstAabb2(minA, maxA, minB, maxB))
        return false;
    PenetrationCallback callback(&first);
    bullet->world.contactPairTest(&first, &second, callback);
    if (!(callback.deepest > 0.0f) || callback.direction.length2() < 1e-12f)
        return false;
    direction = FromBt(callback.direction.normalized());
    distance = callback.deepest;
    return true;
}

void PhysicsWorld::SendTrigger(const Handle<Collider>& receiver, const Handle<Collider>& other,
                               const char* message) {
    if (Collider* target = receiver.Get())
        target->gameObject->SendMessage(message, std::any(other));
}

void PhysicsWorld::SortForTriggers() {
    // Only colliders on a layer some trigger looks for can be found; the sweep runs along
    // the axis the triggers spread most on.
    int wanted = 0;
    btVector3 low(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT);
    btVector3 high = -low;
    for (const Entry& entry : entries) {
        if (!entry.inWorld || !entry.collider->isTrigger)
            continue;
        wanted |= entry.collider->triggerLayers;
        const btVector3 at = entry.collider->CollisionObject()->getWorldTransform().getOrigin();
        low.setMin(at);
        high.setMax(at);
    }
    sweep->Clear();
    std::vector<PrimitiveOverlap::Shape>& shapes = bullet->sweptShapes;
    shapes.clear();
    bullet->sweptGroups.clear();
    for (const Entry& entry : entries) {
        const Collider& collider = *entry.collider;
        btCollisionObject* object = collider.CollisionObject();
        if (entry.inWorld &&
            (object->getBroadphaseHandle()->m_collisionFilterGroup & wanted) != 0) {
            sweep->Add(*object, static_cast<int>(shapes.size()));
            shapes.push_back(PrimitiveOverlap::Describe(*object));
            bullet->sweptGroups.push_back(collider.isTrigger ? collider.triggerGroup : 0);
        }
    }
    const btVector3 spread = high - low;
    int axis = 0;
    if (spread.z() > spread[axis])
        axis = 2;
    if (spread.y() > spread[axis])
        axis = 1;
    sweep->Sort(axis);
}

// The same order as sorting by (first, second), in linear time: the keys are dealt out by
// where their first collider stands in the entries (which run in serial order), and each
// collider's few are then sorted by the second.
void PhysicsWorld::SortKeys(std::vector<PairKey>& keys) {
    bucketStarts.assign(entries.size() + 1, 0);
    for (const PairKey& key : keys)
        ++bucketStarts[key.firstIndex + 1];
    for (std::size_t i = 1; i < bucketStarts.size(); ++i)
        bucketStarts[i] += bucketStarts[i - 1];
    sortedKeys.resize(keys.size());
    bucketFill.assign(bucketStarts.begin(), bucketStarts.end() - 1);
    for (const PairKey& key : keys)
        sortedKeys[bucketFill[key.firstIndex]++] = key;
    for (std::size_t i = 0; i + 1 < bucketStarts.size(); ++i) {
        const auto from = sortedKeys.begin() + bucketStarts[i];
        const auto to = sortedKeys.begin() + bucketStarts[i + 1];
        if (to - from > 1)
            std::sort(from, to,
                      [](const PairKey& a, const PairKey& b) { return a.second < b.second; });
    }
    keys.swap(sortedKeys);
}

void PhysicsWorld::UpdateTriggers() {
    SyncTransforms();
    SortForTriggers();
    // This step's contacts as bare keys: handles are made only for the pairs that begin.
    std::vector<PairKey>& now = contactKeys;
    now.clear();
    for (std::size_t i = 0; i < entries.size(); ++i)
        entries[i].collider->passIndex = static_cast<std::uint32_t>(i);
    for (std::size_t index = 0; index < entries.size(); ++index) {
        const Entry& entry = entries[index];
        Collider& trigger = *entry.collider;
        if (!entry.inWorld || !trigger.isTrigger)
            continue;
        btCollisionObject* query = trigger.CollisionObject();
        OverlapCallback callback(query, trigger.triggerLayers, QueryTriggerInteraction::Collide,
                                 bullet->dispatcher, found);
        // Entries run in serial order: a later trigger learns which earlier ones found it.
        // They carry this query's mark, and need no second test from this side.
        std::uint64_t mark = 0;
        if (!trigger.pairedBefore.empty()) {
            mark = ++lastPairedMark;
            for (Collider* earlier : trigger.pairedBefore)
                earlier->pairedMark = mark;
        }
        // What the library's own contact test would do with the broadphase tree, from the
        // sorted boxes: the same boxes meet the same query box, and each pair the callback
        // keeps goes to the library's narrow phase with the trigger first.
        btVector3 queryMin, queryMax;
        query->getCollisionShape()->getAabb(query->getWorldTransform(), queryMin, queryMax);
        const PrimitiveOverlap::Shape mine = PrimitiveOverlap::Describe(*query);
        const int group = trigger.triggerGroup;
        sweep->ForEachMeeting(
            btDbvtVolume::FromMM(queryMin, queryMax), [&](btCollisionObject& other, int tag) {
                if (group != 0 && bullet->sweptGroups[tag] == group)
                    return;
                if (&other == query || !callback.Admitted(other.getBroadphaseHandle()))
                    return;
                if (mark != 0 && ColliderOf(&other)->pairedMark == mark)
                    return;
                if (callback.Decide(&other, &mine, &bullet->sweptShapes[tag]))
                    bullet->world.contactPairTest(query, &other, callback);
            });
        trigger.pairedBefore.clear();
        for (const btCollisionObject* object : found) {
            Collider* other = ColliderOf(object);
            if (other == nullptr || other->gameObject == trigger.gameObject)
                continue;
            // Only registered colliders are in the collision world, so a found one has a serial.
            if (other->serial == 0)
                continue;
            const bool triggerFirst = entry.serial < other->serial;
            PairKey pair;
            pair.first = triggerFirst ? entry.serial : other->serial;
            pair.second = triggerFirst ? other->serial : entry.serial;
            pair.firstIndex = triggerFirst ? static_cast<std::uint32_t>(index) : other->passIndex;
            if (other->isTrigger && triggerFirst)
                other->pairedBefore.push_back(&trigger);
            now.push_back(pair);
        }
    }
    SortKeys(now);
    // A pair of triggers may have been found from both sides.
    now.erase(std::unique(now.begin(), now.end()), now.end());
    // Both lists are sorted: one walk splits them into the pairs that stay, begin and end.
    std::vector<TriggerPair>& next = nextContacts;
    next.clear();
    next.reserve(now.size());
    std::vector<TriggerPair> entered, left;
    auto old = contacts.begin();
    for (const PairKey& key : now) {
        while (old != contacts.end() && old->Key() < key.Key())
            left.push_back(std::move(*old++));
        if (old != contacts.end() && old->Key() == key.Key()) {
            next.push_back(std::move(*old++));
            continue;
        }
        TriggerPair pair{key.first, key.second, BySerial(key.first)->SelfAs<Collider>(),
                         BySerial(key.second)->SelfAs<Collider>()};
        entered.push_back(pair);
        next.push_back(std::move(pair));
    }
    std::move(old, contacts.end(), std::back_inserter(left));
    // The old list, its pairs all moved out, becomes the next pass's buffer.
    contacts.swap(next);
    for (const TriggerPair& pair : left) {
        SendTrigger(pair.a, pair.b, "OnTriggerExit");
        SendTrigger(pair.b, pair.a, "OnTriggerExit");
    }
    for (const TriggerPair& pair : entered) {
        SendTrigger(pair.a, pair.b, "OnTriggerEnter");
        SendTrigger(pair.b, pair.a, "OnTriggerEnter");
    }
}

}  // namespace Engine
