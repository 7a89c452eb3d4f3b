/*
 * Moves convoy vehicles by running a spline follower along the route and standing the vehicle on
 * it. The frame work picks the rider and turns the measured gap into speedOffset; the physics step
 * in Drive reads that offset to ease the follower's speed, then eases the lateral offset and the
 * pose. The two sides share tagPlayer, mouseController and speedOffset, and the handles may be
 * empty at any time, so they are tested where they are used. A new follower stays paused until
 * Drive has a rider and StartedOff is set.
 */
#include "Scripts/Presentation/ConvoyVehicle.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>

#include "Scripts/Core/Vendor.h"
#include "Scripts/Presentation/CameraManager.h"
#include "Scripts/Riders/RiderAI.h"
#include "Scripts/Riders/RiderController.h"
#include "Scripts/Routes/GameSpline.h"
#include "Scripts/World/Bunch.h"
#include "Scripts/World/Player.h"
#include "Scripts/World/Session.h"
#include "Scripts/World/World.h"
#include "engine/Core/HandleCodec.h"
#include "engine/Physics/Collider.h"
#include "engine/Physics/Physics.h"
#include "engine/Render/Camera.h"
#include "engine/Render/MeshFilter.h"

using Engine::Handle;
using Engine::Quaternion;
using Engine::Vector3;

namespace {

// The result is borrowed from the world's own pointer, so it is used within the call and not
// stored; null without a world or a session.
Kelm::Session* CurrentSession() {
    const World* world = World::Instance();
    return world != nullptr ? world->session.get() : nullptr;
}

// World units. Closer to the active camera than this, the height comes from a ground ray each
// step; farther away it eases towards the follower's height.
constexpr float NearCamera = 200;

}  // namespace

void ConvoyVehicle::Reflect(Engine::TypeBuilder<ConvoyVehicle>& t) {
    t.Field("wheels", &ConvoyVehicle::wheels);
}

void ConvoyVehicle::Seed() {
    if (seeded)
        return;
    // Each vehicle draws from its own source, seeded by its name, so the convoy never takes
    // a draw from the race's random source.
    random.Seed(std::hash<std::string>{}(gameObject->name) ^ 0xC0417ULL);
    // At most 0.1 units per second, small beside the Correction of 6, so KeepDistance still
    // decides which way the gap changes. Vehicles of the same name draw the same value.
    randomSpeedOffset = random.Range(-0.1f, 0.1f);
    seeded = true;
}

void ConvoyVehicle::Start() {
    Seed();
    lastPosition = transform->Position();
    // An eased offset of exactly zero counts as not set yet: the vehicle then begins at its full
    // lateral offset instead of sliding out from the centre line.
    if (roadOffsetLerped.SqrMagnitude() == 0)
        roadOffsetLerped = roadOffset;
    // Must come before route() below, which reads the tagged rider.
    ChooseTag();
    if (!mouseController) {
        if (Handle<GameSpline> spline = route())
            SetupMouse(spline);
        else if (const Kelm::Session* session = CurrentSession(); session && session->spline)
            SetupMouse(session->spline);
    }
}

Handle<GameSpline> ConvoyVehicle::route() const {
    const Player* rider = tagPlayer.Get();
    const RiderController* controller = rider != nullptr ? rider->riderController.Get() : nullptr;
    return controller != nullptr ? controller->CurrentSpline() : Handle<GameSpline>();
}

// A rider with a RiderAI decides alone: while he is unfinished this is false even if the follower
// has reached the end.
bool ConvoyVehicle::Finished() const {
    if (const Player* rider = tagPlayer.Get()) {
        if (const RiderAI* ai = rider->riderAI.Get())
            return ai->finished;
    }
    const Engine::SplineFollower* follower = mouseController.Get();
    return follower != nullptr && follower->TF() >= 1.0f;
}

void ConvoyVehicle::SetupMouse(Handle<Engine::SplineComponent> spline) {
    const Engine::SplineFollower::Holder holder =
        Engine::SplineFollower::FindOrCreate(gameObject->Owner(), gameObject->name + "_Mouse");
    mouse = holder.object;
    mouseController = holder.follower;
    Engine::SplineFollower* follower = holder.follower.Get();
    follower->direction = Engine::MovementDirection::Forward;
    // The spline goes in first because the distance set next is measured along it.
    follower->SetSpline(std::move(spline), 0.0f);
    follower->SetDistance(startDistanceOnSpline);
    follower->speed = 0;
    follower->Pause();
}

float ConvoyVehicle::GetMouseTF() const {
    const Engine::SplineFollower* follower = mouseController.Get();
    return follower != nullptr ? follower->TF() : 0.0f;
}

void ConvoyVehicle::SetMouseTF(float tf) {
    if (Engine::SplineFollower* follower = mouseController.Get()) {
        follower->SetTF(tf);
        ForceUpdatePositionRotation();
    }
}

// Turning the offset by the heading keeps its x sideways to the road through bends. A zero result
// stands for a missing follower, not for a place on the route.
Vector3 ConvoyVehicle::GetMousePosition() const {
    const Engine::SplineFollower* follower = mouseController.Get();
    if (follower == nullptr)
        return Vector3::zero;
    const Quaternion rotation = Quaternion::LookRotation(follower->TravelDirection());
    return follower->Position() + rotation * roadOffsetLerped;
}

void ConvoyVehicle::ForceUpdatePositionRotation() {
    if (roadOffsetLerped.SqrMagnitude() == 0)
        roadOffsetLerped = roadOffset;
    // The step of 0 has no effect here because easing is off; an eased placement with step 0 would
    // not turn the vehicle at all.
    Place(false, 0);
}

// Both rays start 10 units above the point: for a point at height 0 the first covers 10 down to
// -290, the second 10 up to 310. The second finds a road that lies above the start. Callers must
// test for the zero vector before using the height.
Vector3 ConvoyVehicle::Hubcast(const Vector3& origin) {
    Engine::PhysicsWorld& physics = Engine::Physics::World();
    const Vector3 from = origin + Vector3{0, HubcastLift, 0};
    if (auto hit = physics.Raycast(Engine::Ray(from, Vector3::down), HubcastReach,
                                   Vendor::LayerMaskIgnoreWaterPlayersRf))
        return hit->point;
    if (auto hit = physics.Raycast(Engine::Ray(from, Vector3::up), HubcastReach,
                                   Vendor::LayerMaskIgnoreWaterPlayersRf))
        return hit->point;
    return Vector3::zero;
}

void ConvoyVehicle::ChooseTag() {
    const double now = Engine::Time::TimeSinceStart();
    const bool tagGone = lastTagPlayer && !tagPlayer.Get();
    // An empty tag skips the wait, so a vehicle without a rider searches again on every call.
    if (!tagGone && tagPlayer && now - lastTagUpdate < TagEvery())
        return;
    // A finished vehicle keeps its rider, so it is not handed to another one and sent off again.
    if (tagPlayer && Finished())
        return;
    const Kelm::Session* session = CurrentSession();
    // Holding the shared pointer keeps this list alive while it is read, even if the session
    // replaces its own.
    std::shared_ptr<const Kelm::Session::BunchList> bunches =
        session != nullptr ? session->Bunches() : nullptr;
    Handle<Player> chosen;
    if (bunches && !bunches->empty()) {
        // The index is clamped into the list: with 3 bunches, -1 reads bunch 0 and 7 reads bunch
        // 2. The empty check above is needed because size() - 1 would wrap round on an empty list.
        const std::size_t index =
            std::min(static_cast<std::size_t>(std::max(tagBunch, 0)), bunches->size() - 1);
        const std::shared_ptr<const Kelm::Bunch>& bunch = (*bunches)[index];
        if (bunch) {
            // The first (front) or last (rear) rider still in the race.
            const auto live = [](const Handle<Player>& p) { return p.Get() != nullptr; };
            const auto& riders = bunch->players;
            if (IsFront()) {
                auto it = std::find_if(riders.begin(), riders.end(), live);
                if (it != riders.end())
                    chosen = *it;
            } else {
                auto it = std::find_if(riders.rbegin(), riders.rend(), live);
                if (it != riders.rend())
                    chosen = *it;
            }
        }
    }
    // lastTagPlayer and lastTagUpdate stay as they were, so finding the same rider again does not
    // call OnNewTag.
    if (!chosen) {
        tagPlayer = {};
        tagBunch = 0;
        return;
    }
    tagPlayer = chosen;
    // OnNewTag runs while lastTagPlayer still holds the previous rider, so an override can see
    // both.
    if (chosen != lastTagPlayer)
        OnNewTag();
    lastTagPlayer = chosen;
    lastTagUpdate = now;
}

void ConvoyVehicle::KeepDistance() {
    const double now = Engine::Time::TimeSinceStart();
    if (now - lastTagDistUpdate < DistanceCheckEvery)
        return;
    const std::optional<float> d = DistanceToTag();
    // Returns without noting the time, so a failed measurement is tried again on the next frame
    // instead of two seconds later.
    if (!d)
        return;
    distanceTest = *d;
    if (RejoinIfLost(false))
        return;
    // For a rear vehicle with a TagDistance of 32, a gap of 20 gives -6 and it drops back, 50
    // gives 0, and 70 gives +6 and it closes up. A front vehicle gets the opposite signs. The
    // offset then holds until the next check.
    const float toward = IsFront() ? Correction : -Correction;
    speedOffset = 0;
    if (*d < 0 || *d < TagDistance())
        speedOffset = toward;
    else if (*d > 2 * TagDistance())
        speedOffset = -toward;
    lastTagDistUpdate = now;
}

// With the rider at 500, a front vehicle at 530 and a rear one at 470 both read +30. Distances on
// different splines have no common start, so they give no value; Drive moves the follower to the
// rider's spline, after which measuring works again.
std::optional<float> ConvoyVehicle::DistanceToTag() const {
    const Player* rider = tagPlayer.Get();
    const RiderController* controller = rider != nullptr ? rider->riderController.Get() : nullptr;
    const Engine::SplineFollower* own = mouseController.Get();
    const Engine::SplineFollower* theirs =
        controller != nullptr ? controller->MouseController() : nullptr;
    if (own == nullptr || theirs == nullptr || !theirs->spline || own->spline != theirs->spline)
        return std::nullopt;
    return IsFront() ? own->Distance() - theirs->Distance() : theirs->Distance() - own->Distance();
}

bool ConvoyVehicle::RejoinIfLost(bool evenOnAir) {
    // Lost its rider by far (a route skip that spread the field, a new rider in another
    // group): the follower is put back beside the rider at once, unless the picture is this
    // vehicle's own and nothing cuts it.
    const std::optional<float> d = DistanceToTag();
    if (!d || std::abs(*d) <= LostReach || (OnAir() && !evenOnAir))
        return false;
    // The unchecked chain relies on DistanceToTag having returned a value, which proves that the
    // rider, his controller and both followers exist.
    const float rider = tagPlayer->riderController->MouseController()->Distance();
    // Halfway between one and two tag distances, where KeepDistance asks for no correction: with a
    // TagDistance of 32 and the rider at 500, a rear vehicle lands at 452.
    const float wanted = 1.5f * TagDistance();
    mouseController->SetDistance(rider + (IsFront() ? wanted : -wanted));
    ForceUpdatePositionRotation();
    distanceTest = wanted;
    speedOffset = 0;
    lastTagDistUpdate = Engine::Time::TimeSinceStart();
    return true;
}

void ConvoyVehicle::UpdateConvoy() {
    // Covers a vehicle that found no spline in Start: it gets its follower once its rider has a
    // route.
    if (!mouseController) {
        if (Handle<GameSpline> spline = route())
            SetupMouse(spline);
    }
    KeepDistance();
    const double now = Engine::Time::TimeSinceStart();
    if (now - lastRidersNearCheck >= RidersNearEvery) {
        ridersNear = CheckRidersNear();
        lastRidersNearCheck = now;
    }
}

bool ConvoyVehicle::CheckRidersNear() const {
    const Engine::GameObject* self = transform->Root().gameObject;
    for (const Handle<Engine::Collider>& collider : Engine::Physics::World().OverlapSphere(
             transform->Position(), RidersNearSphereRadius, RiderLayerMask)) {
        const Engine::Collider* near = collider.Get();
        if (near == nullptr)
            continue;
        const Engine::GameObject* root = near->transform->Root().gameObject;
        // Comparing root objects leaves out the vehicle's own colliders, and the tag leaves out
        // motorbikes that share the riders' layer.
        if (root != self && root->tag != "Moto")
            return true;
    }
    return false;
}

Vector3 ConvoyVehicle::ReserveOffset() const {
    // An offset of exactly 0 counts as the right side. With reservePosition.x at 2.6, a
    // roadOffset.x of -1 gives -2.6.
    const bool left = roadOffset.x < 0;
    return {left ? -reservePosition.x : reservePosition.x, reservePosition.y, reservePosition.z};
}

Vector3 ConvoyVehicle::WantedRoadOffset() const {
    return ridersNear ? ReserveOffset() : roadOffset;
}

bool ConvoyVehicle::SnapToGround() const {
    const Engine::Camera* active = CameraManager::Active();
    return active != nullptr &&
           Vector3::Distance(active->transform->Position(), transform->Position()) < NearCamera;
}

void ConvoyVehicle::Drive(float deltaTime) {
    const Player* rider = tagPlayer.Get();
    Engine::SplineFollower* follower = mouseController.Get();
    if (rider == nullptr) {
        // Nobody to follow: the follower waits where the vehicle stands.
        if (follower != nullptr) {
            follower->speed = 0;
            follower->Pause();
        }
        return;
    }
    if (follower != nullptr && StartedOff) {
        const RiderController* controller = rider->riderController.Get();
        const Engine::SplineFollower* theirs =
            controller != nullptr ? controller->MouseController() : nullptr;
        const float riderSpeed = theirs != nullptr ? theirs->speed : 0.0f;
        // Once finished, the vehicle rolls on at 1 unit per second whatever its rider does.
        const float wanted = Finished() ? 1.0f : riderSpeed + SpeedOffset();
        // Follows the rider onto another spline and keeps the current TF() value there.
        if (theirs != nullptr && theirs->spline && follower->spline != theirs->spline)
            follower->SetSpline(theirs->spline, follower->TF());
        follower->direction = Engine::MovementDirection::Forward;
        follower->Play();
        // Closes a share of the speed gap each step: with an ease of 2 and a step of 0.02, a speed
        // of 10 heading for 15 becomes 10.2. The clamp keeps a long step from overshooting.
        follower->speed +=
            (wanted - follower->speed) * std::clamp(deltaTime * SpeedEase(), 0.0f, 1.0f);
        // A slow rider can make the wanted speed negative, such as 3 - 6 = -3; the vehicle then
        // stops and waits.
        follower->speed = std::max(follower->speed, 0.0f);
    }
    // With the default speeds, the vehicle moves aside for riders ten times as fast as it drifts
    // back.
    roadOffsetLerped =
        roadOffsetLerped + (WantedRoadOffset() - roadOffsetLerped) *
                               std::clamp(deltaTime * RoadOffsetLerpSpeed(), 0.0f, 1.0f);
    if (follower != nullptr && CameraManager::Active() != nullptr)
        Place(true, deltaTime);
}

void ConvoyVehicle::Place(bool eased, float fixedStep) {
    const Engine::SplineFollower* follower = mouseController.Get();
    if (follower == nullptr)
        return;
    // The vehicle stands on its follower's line at the eased lateral offset: easing the whole
    // position would trail several units behind at race speed and cut the corners off the
    // road. Only the heading and the height ease.
    Vector3 position = GetMousePosition();
    const Quaternion rotation = Quaternion::LookRotation(follower->TravelDirection());
    if (!eased || SnapToGround()) {
        const Vector3 ground = Hubcast(position);
        // With no ground found, the follower's own height stays.
        if (ground.SqrMagnitude() > 0)
            position.y = ground.y;
    } else {
        // With a step of 0.02 the share is 0.03, so a vehicle at height 10 under a line at 12
        // rises to 10.06.
        position.y = transform->Position().y + (position.y - transform->Position().y) *
                                                   std::clamp(fixedStep * 1.5f, 0.0f, 1.0f);
    }
    if (std::abs(position.y) > MaxHeight)
        position.y = 0;
    transform->SetPositionAndRotation(
        position,
        eased ? Quaternion::Slerp(transform->Rotation(), rotation, fixedStep * 3.0f) : rotation);
}

float ConvoyVehicle::WheelRadius(const Engine::GameObject& wheel) {
    const Engine::Handle<Engine::MeshFilter> filter = wheel.GetComponent<Engine::MeshFilter>();
    const Engine::Mesh* mesh = filter ? filter->mesh.get() : nullptr;
    if (mesh == nullptr)
        return 0;
    // The axle is the wheel's x axis: its radius lies across y and z.
    const Vector3 extents = mesh->GetBounds().extents;
    const Vector3 scale = wheel.transform.LossyScale();
    // The absolute values keep the radius positive for wheels mirrored by a negative scale.
    return std::max(extents.y * std::abs(scale.y), extents.z * std::abs(scale.z));
}

void ConvoyVehicle::SpinWheels() {
    const Vector3 position = transform->Position();
    // Only movement along the heading turns the wheels: sideways drift adds nothing, and moving
    // backwards gives a negative turn.
    const float along = Vector3::Dot(position - lastPosition, transform->Forward());
    // Stored before the early return, so a jump is dropped once and the next frame measures from
    // the new place.
    lastPosition = position;
    if (along == 0 || std::abs(along) > MaxRollPerFrame)
        return;
    for (const Handle<Engine::GameObject>& handle : wheels) {
        Engine::GameObject* wheel = handle.Get();
        const float radius = wheel != nullptr ? WheelRadius(*wheel) : 0.0f;
        // Skips removed wheels and those without size, which would otherwise divide by zero.
        if (radius < 1e-4f)
            continue;
        // Rolling without slipping: a turn of along / radius radians, the top going forward.
        const float degrees = along / radius * Engine::Mathf::Rad2Deg;
        // Moving 0.7 on a radius of 0.35 is 2 radians, about 114.6 degrees. Multiplying on the
        // right applies the turn about the wheel's own x axis, on top of its present rotation.
        wheel->transform.SetLocalRotation(wheel->transform.LocalRotation() *
                                          Quaternion::AngleAxis(degrees, Vector3::right));
    }
}
