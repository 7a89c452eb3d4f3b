/*
 * Moves an online rider by letting a separate object, the mouse, run along the route spline while
 * the rider's body eases after it. Server states enter through ApplyServerState, which fills the
 * online record and corrects the mouse's speed and place. Update then feeds the record to the
 * mouse each frame, and FixedUpdate places the body from it. Spline changes come through
 * SetExistingSpline, also at the end of SetNewSpline, and they end the soft transition that
 * DoJunctionTurn begins. The online record must be set before Start, or no mouse is made and the
 * rider is not moved.
 */
#include "Scripts/World/RemotePlayer.h"

#include <algorithm>
#include <cmath>

#include "Scripts/BracBluetooth/Readings.h"
#include "Scripts/Content/Multiplayer/OnlinePlayer.h"
#include "Scripts/Content/Rider.h"
#include "Scripts/Core/Vendor.h"
#include "Scripts/Online/OnlineRideSender.h"
#include "Scripts/Riders/CapsuleColliderSolver.h"
#include "Scripts/Riders/RiderAI.h"
#include "Scripts/Riders/RiderController.h"
#include "Scripts/Riders/RiderPose.h"
#include "Scripts/Riders/RiderSphere.h"
#include "Scripts/Routes/GameSpline.h"
#include "Scripts/Routes/JunctionOption.h"
#include "Scripts/Routes/SplineMaker.h"
#include "Scripts/World/Player.h"
#include "Scripts/World/RemoteMetrics.h"
#include "Scripts/World/Session.h"
#include "Scripts/World/World.h"
#include "engine/Math/Mathf.h"
#include "engine/Spline/SplineFollower.h"

namespace {

using Engine::Mathf;
using Engine::Quaternion;
using Engine::Vector3;

// The time stamps kept here all come from this clock, so they can be subtracted from each other.
float Now() {
    return static_cast<float>(Engine::Time::TimeSinceStart());
}

Engine::MovementDirection DirectionOf(bool fwd) {
    return fwd ? Engine::MovementDirection::Forward : Engine::MovementDirection::Backward;
}

bool GameConnected() {
    const OnlineRideSender* sender = OnlineRideSender::Current();
    return sender != nullptr && sender->GameClientConnected();
}

}  // namespace

void RemotePlayer::SetupEnvironment() {
    player = GetComponent<Player>();
    // The leading :: names the class, because inside this class the member of the same name hides
    // it.
    RemoteMetrics = GetComponent<::RemoteMetrics>();
    riderController = GetComponent<RiderController>();
}

// --- First run ---

void RemotePlayer::Start() {
    SetupEnvironment();
    // Only a rider the world spawned for an online record follows the server.
    if (!onlinePlayer)
        return;
    SetupMouse();
    // The limits come before the offset, since RoadOffset clamps to them. Starting the eased
    // offset at its target keeps the rider from sliding in from the middle of the road.
    minRoad = MinRoadOffset();
    maxRoad = MaxRoadOffset();
    roadOffsetLerped = RoadOffset();
}

// Makes the follower paused and at speed 0. It starts to play here only if the record already has
// a spline; otherwise SetExistingSpline starts it later.
void RemotePlayer::SetupMouse() {
    Engine::Log::Info("Set up remote mouse for id {}", onlinePlayer ? onlinePlayer->id : 0);
    Engine::Handle<Engine::GameObject> made =
        gameObject->Owner().CreateObject(gameObject->name + MouseSuffix);
    Mouse = made;
    MouseController = made->AddComponent<Engine::SplineFollower>();
    Engine::SplineFollower& follower = *MouseController;
    follower.speed = 0;
    follower.Pause();
    // The rider's spline queries (control point, distances, junctions) ride this follower.
    if (RiderController* rc = riderController.Get()) {
        rc->mouseController = MouseController;
        rc->mouse = Mouse;
    }
    if (!onlinePlayer)
        return;
    follower.direction = DirectionOf(onlinePlayer->fwd);
    if (onlinePlayer->Spline) {
        follower.SetSpline(onlinePlayer->Spline, onlinePlayer->tf);
        follower.Play();
        if (IsOwnRider())
            if (World* world = World::Instance())
                world->WaitingForPlayerReady = false;
    }
}

void RemotePlayer::OnDestroy() {
    // The follower is this rider's alone: it goes with the rider.
    if (Engine::GameObject* mouse = Mouse.Get())
        mouse->Owner().Destroy(*mouse);
}

// --- Each frame ---

void RemotePlayer::Update() {
    if (!onlinePlayer || !Mouse)
        return;
    const float now = Now();
    const float dt = Engine::Time::DeltaTime();
    Engine::SplineFollower* follower = MouseController.Get();
    RiderController* rc = riderController.Get();
    // 1.-2. The own rider's spline is the session's; while it waits for one the session
    // keeps the last.
    const std::shared_ptr<Kelm::Session> riding = session();
    if (riding && IsOwnRider() && follower != nullptr && follower->spline)
        riding->spline = Engine::HandleCast<GameSpline>(follower->spline);
    // 3. Roll-out once past the start line.
    if (rc != nullptr)
        if (RiderAI* ai = rc->riderAI.Get();
            ai != nullptr && !ai->rolledOut && rc->distanceFromStartline < 0.0f)
            ai->rolledOut = true;
    // 4. Sideways easing.
    EaseSideways(dt);
    // 5. A stale server speed gives way to the local model.
    if (now - lastServerSpeedUpdate > StaleSpeedSeconds)
        controllerSpeed = ControllerSpeedCalculated();
    // 6.-7. Road limits, then the follower.
    UpdateRoad();
    // The record is the source for direction and spline, so a change made there reaches the
    // follower on the next frame. The spline is set again only when it differs, and the follower
    // keeps its current TF across the change.
    if (follower != nullptr) {
        follower->direction = DirectionOf(onlinePlayer->fwd);
        if (follower->spline.Get() != onlinePlayer->Spline.Get())
            follower->SetSpline(onlinePlayer->Spline, follower->TF());
        // This comes after the staleness check, so the follower gets either the last server speed
        // or this frame's local one.
        follower->speed = controllerSpeed;
    }
    // 8. The rider's figures and the averages.
    if (rc != nullptr) {
        rc->watts = static_cast<float>(Power());
        rc->cadence = static_cast<float>(Cadence());
        rc->bpm = BPM();
    }
    // Marks the first frame with a positive speed, which is where AvgSpeedMps starts counting; 0
    // means not started yet.
    if (onlinePlayer->speed > 0.0f && startedTime <= 0.0f)
        startedTime = now;
    // The average runs over fixed windows of about three seconds, not a sliding one. After a reset
    // the count becomes 1, so the old mean is multiplied by 0 and drops out.
    if (lastTicksReset3s <= 0.0f || now - lastTicksReset3s > 3.0f) {
        ticks3s = 0;
        lastTicksReset3s = now;
    }
    ++ticks3s;
    // A running mean without stored samples: speeds 10, 12 and 14 give 10, then (10 * 1 + 12) / 2
    // = 11, then (11 * 2 + 14) / 3 = 12.
    avgSpeedMps3s = (avgSpeedMps3s * static_cast<float>(ticks3s - 1) + SpeedMps()) /
                    static_cast<float>(ticks3s);
}

// Moves the eased offset towards RoadOffset, but not towards a side where another rider is close.
void RemotePlayer::EaseSideways(float dt) {
    // The share of the gap closed per frame grows with speed: at 30 mph and 0.02 s it is 0.02. A
    // standing rider gets 0 and does not drift sideways.
    const float t = Mathf::Clamp01(dt * SpeedMph() / 30.0f);
    Vector3 step = (RoadOffset() - roadOffsetLerped) * t;
    bool rightTaken = false, leftTaken = false;
    const RiderController* rc = riderController.Get();
    const RiderSphere* sphere = rc != nullptr ? rc->riderSphere.Get() : nullptr;
    if (sphere != nullptr) {
        const Vector3 here = transform->Position();
        const Vector3 right = transform->Right();
        for (const Engine::Handle<Player>& other : sphere->overlappingPlayers) {
            const Player* o = other.Get();
            if (o == nullptr || o == player.Get())
                continue;
            const Vector3 towards = o->transform->Position() - here;
            if (towards.Magnitude() > BlockingDistance)
                continue;
            // The sign of the dot product tells the side: positive is right, negative is left. A
            // rider exactly ahead or behind gives 0 and blocks neither.
            const float side = Vector3::Dot(right, towards);
            if (side > 0.0f)
                rightTaken = true;
            else if (side < 0.0f)
                leftTaken = true;
            if (rightTaken && leftTaken)
                break;
        }
    }
    // Only movement towards the taken side is cancelled, so the rider can still move away from its
    // neighbour.
    if (rightTaken && step.x > 0.0f)
        step.x = 0.0f;
    if (leftTaken && step.x < 0.0f)
        step.x = 0.0f;
    // Sideways movement is capped at 2 units a second. With 0.02 s frames at 30 mph, a gap of 1
    // gives a step of 0.02, which passes, while a gap of 3 gives 0.06 and is cut to 0.04.
    roadOffsetLerped = Vector3::MoveTowards(roadOffsetLerped, roadOffsetLerped + step, 2.0f * dt);
}

// --- Physics step ---

void RemotePlayer::FixedUpdate() {
    if (onlinePlayer)
        PlaceBody(Engine::Time::FixedDeltaTime());
}

// Places the body from the mouse in one physics step: turn towards its heading, work out the push
// away from obstacles, ease towards its point, then add the push.
void RemotePlayer::PlaceBody(float step) {
    const Engine::SplineFollower* follower = MouseController.Get();
    RiderController* rc = riderController.Get();
    if (follower == nullptr || rc == nullptr || !follower->spline)
        return;
    const Vector3 m = MousePosition();
    const Vector3 f = follower->transform->Forward();
    const Quaternion rotation = Quaternion::Slerp(
        transform->Rotation(), Quaternion::LookRotation(f), step * RiderRotateSpeed());
    Vector3 push = Vector3::zero;
    if (rc->ShouldDoCapsuleAvoidance()) {
        const CapsuleColliderSolver* solver = rc->capsuleSolver.Get();
        const Engine::CapsuleCollider* capsule =
            solver != nullptr ? solver->capsuleCollider.Get() : nullptr;
        const Vector3 c = capsule != nullptr ? capsule->transform->LocalPosition() : Vector3::zero;
        // The probe stands where the capsule would be if the body were already at the mouse's
        // point: raised by the capsule's local height and moved along the heading by its local z.
        push = rc->CapsulePushOut(m + Vector3(0, c.y, 0) + f * c.z);
    }
    // The push is eased in, and also eased out: when avoidance is off, push is zero and the offset
    // shrinks back instead of snapping.
    solverOffsetLerped += (push - solverOffsetLerped) * Mathf::Clamp01(rc->AvoidSpeed() * step);
    Vector3 target = m + Vector3(0, VerticalOffset(), 0);
    const Vector3 body = transform->Position();
    // Within JumpDistance the body closes part of the gap each step; at a position speed of 5 and
    // a step of 0.02 s that is a tenth. Farther away it is put on the target at once, except
    // during a junction transition, which eases over any distance.
    if (Vector3::Distance(body, target) <= JumpDistance || stiffenPosRotLerp)
        target = body + (target - body) * Mathf::Clamp01(step * RiderPositionSpeed());
    // The push is added after the easing, so the position speed does not slow it down.
    transform->SetPositionAndRotation(target + solverOffsetLerped, rotation);
}

// --- Operations ---

void RemotePlayer::SetSpeed(float speed) {
    // A value that is not finite counts as standing still, since it would otherwise spread to the
    // follower and the running average. Storing the time holds off the local speed model for
    // StaleSpeedSeconds.
    controllerSpeed = std::isfinite(speed) ? speed : 0.0f;
    lastServerSpeedUpdate = Now();
}

void RemotePlayer::SetMousePositionTF(float tf) {
    if (Engine::SplineFollower* follower = MouseController.Get(); follower && std::isfinite(tf))
        follower->SetTF(tf);
}

// Tells whether a state arrived after a newer one, judged by distance ridden. If the span were 50
// and 1000 had been applied, 980 would be older, but 0 would not, so a distance that starts over
// is not taken for a late one. Before the first state nothing is older. ApplyServerState does not
// ask this itself.
bool RemotePlayer::OlderThanApplied(const ServerState& state) const {
    return serverDistance && state.distance < *serverDistance &&
           *serverDistance - state.distance < StaleStateSpan;
}

void RemotePlayer::ApplyServerState(const ServerState& state) {
    // Kept as the reference for the next OlderThanApplied.
    serverDistance = state.distance;
    if (onlinePlayer) {
        onlinePlayer->ping = state.ping;
        // The TF goes both here and to the follower below: SetupMouse reads it from the record
        // when the state came before the mouse was made.
        onlinePlayer->tf = state.tf;
        onlinePlayer->speed = state.speed;
        // An offset that is not finite would pass through the clamp and the easing into the body's
        // position, so it becomes the middle of the road.
        onlinePlayer->roadOffset = std::isfinite(state.roadOffset) ? state.roadOffset : 0.0f;
        onlinePlayer->position = state.place;
        onlinePlayer->fwd = state.forward;
    }
    if (RiderController* rc = riderController.Get()) {
        rc->speedMs = state.speed;
        rc->gradAngle = state.gradient;
        rc->distanceRidden = state.distance;
        if (RiderPose* pose = rc->riderPose.Get())
            pose->ShowPedalMode(static_cast<PedalMode>(state.pedalMode));
    }
    SetSpeed(state.speed);
    SetMousePositionTF(state.tf);
}

// Puts the rider on a known spline at the TF given in position. An empty checksum together with an
// empty spline means no route: record and follower are cleared and the follower pauses. A checksum
// without a spline still goes the normal way, and the record keeps it.
void RemotePlayer::SetExistingSpline(const std::string& checksum, Engine::Handle<GameSpline> spline,
                                     float position, bool fwd) {
    if (checksum.empty() && !spline) {
        if (onlinePlayer) {
            onlinePlayer->splineChecksum.clear();
            onlinePlayer->Spline = {};
        }
        if (Engine::SplineFollower* follower = MouseController.Get()) {
            follower->SetSpline({}, 0.0f);
            follower->Pause();
        }
        return;
    }
    Engine::Log::Info("Set existing spline to {0} at position {1}",
                      spline ? spline->gameObject->name : std::string("none"), position);
    if (IsOwnRider())
        if (World* world = World::Instance())
            world->WaitingForPlayerReady = false;
    // The record has to change along with the follower, because Update puts the follower back on
    // the record's spline whenever the two differ.
    if (onlinePlayer) {
        onlinePlayer->splineChecksum = checksum;
        onlinePlayer->Spline = spline;
        onlinePlayer->fwd = fwd;
    }
    if (Engine::SplineFollower* follower = MouseController.Get()) {
        follower->direction = DirectionOf(fwd);
        follower->SetSpline(spline, position);
        follower->Play();
    } else {
        Engine::Log::Warning("Set existing spline: No mouse controller!");
    }
    // Ends the wait in SmoothTransition: the spline asked for at a junction has arrived.
    smoothTransitionerTrip = true;
}

void RemotePlayer::SetNewSpline(Engine::Handle<GameSpline> spline) {
    if (!spline)
        return;
    // The rider must not run on along the old spline while the new one is being published.
    if (Engine::SplineFollower* follower = MouseController.Get())
        follower->Pause();
    Engine::Log::Info("Sending new spline data!");
    World* world = World::Instance();
    if (world == nullptr)
        return;
    Engine::Handle<RemotePlayer> self = SelfAs<RemotePlayer>();
    // The callback may run later, when this rider or the world is gone, so it holds a handle and
    // looks both up again. It rides the spline the world finds under the returned checksum, from
    // TF 0 and in the record's direction.
    world->PublishOwnSpline(spline, [self](const std::string& checksum) {
        RemotePlayer* rider = self.Get();
        World* w = World::Instance();
        if (rider == nullptr || w == nullptr)
            return;
        Engine::Handle<GameSpline> matched = w->GetRemoteSpline(checksum);
        if (const std::shared_ptr<Kelm::Session> riding = rider->session())
            riding->spline = matched;
        rider->SetExistingSpline(checksum, matched, 0.0f,
                                 rider->onlinePlayer ? rider->onlinePlayer->fwd : true);
    });
}

// Asks the server for the turn instead of making it here: one message joins the junction's spline
// now, a second queues the spline that follows it. The follower then pauses until
// SetExistingSpline brings the new spline.
void RemotePlayer::DoJunctionTurn(Engine::Handle<Kelm::JunctionOption> option) {
    Kelm::JunctionOption* branch = option.Get();
    // The rider's follower: this component's own once it has run.
    RiderController* rc =
        riderController ? riderController.Get() : GetComponent<RiderController>().Get();
    Engine::SplineFollower* follower = rc != nullptr ? rc->MouseController() : nullptr;
    OnlineRideSender* sender = OnlineRideSender::Current();
    if (branch == nullptr || !branch->junctionSpline || !branch->joinCp || follower == nullptr)
        return;
    if (sender == nullptr) {
        Engine::Log::Error("No game connection: the junction turn is not sent");
        return;
    }
    GameSpline& junction = *branch->junctionSpline;
    // Entry is at the junction spline's closest point to the follower, not to the body, which
    // trails behind it.
    const float tf = SplineMaker::GetClosestTFOnSpline(follower->transform->Position(), junction);
    sender->SendJoinSpline(junction.checksum, tf, true);
    const GameSpline* join = branch->joinCp->Spline().Get();
    // A positive joinNormal means the queued spline is ridden forwards. If the join point has no
    // spline, an empty checksum is sent.
    sender->SendJoinSplineQueue(join != nullptr ? join->checksum : std::string(),
                                branch->joinCp->TF(), branch->joinNormal > 0.0f);
    follower->Pause();
    stiffenPosRotLerp = true;
    // Cleared before the routine starts: an earlier SetExistingSpline leaves it true, and the wait
    // would then end at once.
    smoothTransitionerTrip = false;
    StartRoutine(SmoothTransition());
}

// Keeps the soft position and rotation speeds until the new spline is set, and for 0.1 s more so
// the body can start closing the gap before normal speeds return.
Engine::Routine RemotePlayer::SmoothTransition() {
    while (!smoothTransitionerTrip)
        co_await Engine::NextFrame{};
    co_await Engine::WaitForSeconds{0.1f};
    stiffenPosRotLerp = false;
}

// Adds up sideways nudges and holds the sum within 1 unit either way: 0.8 plus 0.5 gives 1. Values
// that are not finite are dropped, as they would stay in the sum.
void RemotePlayer::AddAvoidance(const Vector3& delta) {
    if (std::isfinite(delta.x))
        avoidance = std::clamp(avoidance + delta.x, -1.0f, 1.0f);
}

float RemotePlayer::ZoneToWPKG(float zone) const {
    const Player* p = player.Get();
    if (p == nullptr || !p->rider)
        return 0.0f;
    return p->rider->ZoneToWPKG(zone, onlinePlayer ? onlinePlayer->anaerobicThreshold : 0.0f);
}

bool RemotePlayer::IsMoving() const {
    const Engine::SplineFollower* follower = MouseController.Get();
    return follower != nullptr && follower->speed > 0.1f && Enabled();
}

// Runs each frame so the limits follow the width of the road being ridden, equally far to both
// sides.
void RemotePlayer::UpdateRoad() {
    maxRoad = MaxRoadOffset();
    minRoad = -maxRoad;
}

// --- Figures ---

std::shared_ptr<Kelm::Session> RemotePlayer::session() const {
    const World* world = World::Instance();
    return world != nullptr ? world->session : nullptr;
}

bool RemotePlayer::IsOwnRider() const {
    const std::shared_ptr<Kelm::Session> riding = session();
    // Testing player first keeps an empty handle from matching a session that has no rider of its
    // own yet.
    return riding && player && riding->myPlayer == player;
}

Vector3 RemotePlayer::Entropy() const {
    const RiderController* rc = riderController.Get();
    return rc != nullptr ? rc->Entropy() : Vector3::zero;
}

Vector3 RemotePlayer::MousePosition() const {
    const Engine::SplineFollower* follower = MouseController.Get();
    if (follower == nullptr)
        return Vector3::zero;
    const Engine::Transform& m = *follower->transform;
    Vector3 at = m.TransformPoint(roadOffsetLerped + Entropy());
    // The offset is applied in the follower's own space, so a tilted follower would also raise or
    // lower the point. Taking the follower's height back leaves only the movement across the
    // ground.
    at.y = m.Position().y;
    return at;
}

Vector3 RemotePlayer::RoadOffset() const {
    const float offset = onlinePlayer ? onlinePlayer->roadOffset : 0.0f;
    // Server offset and avoidance are added before clamping, so a nudge can't push the rider off
    // the road: with a limit of 2.75, 2.5 plus 0.5 gives 2.75. The inner min keeps the lower bound
    // from exceeding the upper one, which std::clamp requires.
    return Vector3(std::clamp(offset + avoidance, std::min(minRoad, maxRoad), maxRoad), 0, 0);
}

float RemotePlayer::MaxRoadOffset() const {
    const RiderController* rc = riderController.Get();
    const float width = rc != nullptr ? rc->RoadWidth() : World::RoadWidth;
    // Half the width after taking off 0.5: a road 6 wide gives 2.75 to each side. Roads narrower
    // than 0.5 give 0, which holds the rider in the middle.
    return std::max(0.0f, (width - 0.5f) * 0.5f);
}

// Picks the source of one figure, with member pointers naming the field in each. Other riders use
// the relayed record, and so does the own rider while connected; without a connection the own
// rider shows its local sensors directly.
int RemotePlayer::Figure(int Kelm::OnlinePlayer::*relayed, int Kelm::Readings::*local) const {
    if (!onlinePlayer)
        return 0;
    return GameConnected() || !IsOwnRider() ? (*onlinePlayer).*relayed
                                            : RemoteMetrics::LocalReadings().*local;
}

int RemotePlayer::Power() const {
    return Figure(&Kelm::OnlinePlayer::power, &Kelm::Readings::Power);
}

int RemotePlayer::Cadence() const {
    return Figure(&Kelm::OnlinePlayer::cadence, &Kelm::Readings::Cadence);
}

int RemotePlayer::BPM() const {
    return Figure(&Kelm::OnlinePlayer::bpm, &Kelm::Readings::Heartrate);
}

float RemotePlayer::SpeedMps() const {
    const Engine::SplineFollower* follower = MouseController.Get();
    return follower != nullptr ? follower->speed : 0.0f;
}

float RemotePlayer::DistanceRidden() const {
    const RiderController* rc = riderController.Get();
    return rc != nullptr ? rc->distanceRidden : 0.0f;
}

// Distance over all the time since the first movement, stops included: 1500 m in 300 s gives 5. It
// is 0 until the rider has moved.
float RemotePlayer::AvgSpeedMps() const {
    if (startedTime <= 0.0f)
        return 0.0f;
    const float elapsed = Now() - startedTime;
    return elapsed > 0.0f ? DistanceRidden() / elapsed : 0.0f;
}

float RemotePlayer::DistanceOnSpline() const {
    const Engine::SplineFollower* follower = MouseController.Get();
    return follower != nullptr && follower->spline ? follower->Distance() : 0.0f;
}

float RemotePlayer::DistanceFromEndOfSpline() const {
    const Engine::SplineFollower* follower = MouseController.Get();
    const Engine::SplineComponent* spline = follower != nullptr ? follower->spline.Get() : nullptr;
    if (spline == nullptr)
        return 0.0f;
    // Riding backwards, the end ahead is the spline's start. On a spline 1000 long at distance
    // 300, 700 remain forwards and 300 backwards.
    if (follower->direction == Engine::MovementDirection::Backward)
        return DistanceOnSpline();
    return spline->GetSpline().Length() - DistanceOnSpline();
}

float RemotePlayer::VerticalOffset() const {
    const RiderController* rc = riderController.Get();
    return rc != nullptr ? rc->verticalOffsetNoRaycast : 0.0f;
}

// PlaceBody multiplies this by the step to get the share of the gap to close. A transition uses a
// fixed 5 instead of the rider's own setting.
float RemotePlayer::RiderPositionSpeed() const {
    if (stiffenPosRotLerp)
        return 5.0f;
    const RiderController* rc = riderController.Get();
    return rc != nullptr ? rc->riderPositionSpeed * 0.25f : 0.0f;
}

float RemotePlayer::RiderRotateSpeed() const {
    if (stiffenPosRotLerp)
        return 0.001f;
    const RiderController* rc = riderController.Get();
    return rc != nullptr ? rc->riderRotateSpeed : 0.0f;
}

// The fallback for Update when server speeds stop coming. A rider that has not started riding gets
// 0, so it stays where it is.
float RemotePlayer::ControllerSpeedCalculated() const {
    RiderController* rc = riderController.Get();
    const RiderAI* ai = rc != nullptr ? rc->riderAI.Get() : nullptr;
    return ai != nullptr && ai->StartedRiding() ? rc->CalculateControllerSpeedRemote() : 0.0f;
}

TAVRIN_REGISTER_COMPONENT(RemotePlayer);
