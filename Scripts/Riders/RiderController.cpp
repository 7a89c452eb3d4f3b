/*
 * Rides one cyclist along a road spline by way of a separate follower object, the mouse, which
 * travels the spline while the body is drawn after it. Update takes the frame's power, turns it
 * into a speed through RiderSpeedModel and hands that to the mouse. FixedUpdate eases the body
 * towards the mouse's lane point, then raycasts under both wheels to fix height and pitch, and
 * that pitch becomes the gradient of the next Update. LateUpdate stores the position from which
 * the next displacement is measured. Riders whose power source follows the server skip the speed
 * and easing steps but are still set on the road.
 */
#include "Scripts/Riders/RiderController.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "Scripts/Content/Curves.h"
#include "Scripts/Content/KitItem.h"
#include "Scripts/Content/Race.h"
#include "Scripts/Content/RaceStage.h"
#include "Scripts/Content/Team.h"
#include "Scripts/Content/Tuner.h"
#include "Scripts/Core/FPSManager.h"
#include "Scripts/Core/GameRandom.h"
#include "Scripts/Riders/RiderAI.h"
#include "Scripts/Riders/RiderEngine.h"
#include "Scripts/Riders/RiderPose.h"
#include "Scripts/Routes/GameSpline.h"
#include "Scripts/Routes/SplineControlPoint.h"
#include "Scripts/World/Player.h"
#include "Scripts/World/World.h"
#include "engine/Math/Mathf.h"
#include "engine/Physics/Physics.h"
#include "engine/Spline/SplineFollower.h"

namespace {

using Engine::Mathf;
using Engine::Quaternion;
using Engine::Vector3;

constexpr float MphPerMs = 2.237f;

// Heading in degrees about the vertical axis: x goes first into atan2, so +z gives 0 and +x gives
// 90. The y part is ignored, so a sloping road does not change the heading.
float YawOf(const Vector3& direction) {
    return std::atan2(direction.x, direction.z) * 180.0f / std::numbers::pi_v<float>;
}

float Now() {
    return static_cast<float>(Engine::Time::TimeSinceStart());
}

}  // namespace

void RiderController::Reflect(Engine::TypeBuilder<RiderController>& t) {
    t.Field("masterOverrideWatts", &RiderController::masterOverrideWatts)
        .Field("masterOverrideCadence", &RiderController::masterOverrideCadence)
        .Field("turnOffset", &RiderController::turnOffset)
        .Field("verticalOffsetNoRaycast", &RiderController::verticalOffsetNoRaycast)
        .Field("avoidanceEnabled", &RiderController::avoidanceEnabled)
        .Field("raycastVerticalPosition", &RiderController::raycastVerticalPosition)
        .Field("riderRotateSpeed", &RiderController::riderRotateSpeed)
        .Field("riderPositionSpeed", &RiderController::riderPositionSpeed)
        .Field("avoidanceDistance", &RiderController::avoidanceDistance)
        .Field("moveSpeed", &RiderController::moveSpeed)
        .Field("randomRoadOffsetRange", &RiderController::randomRoadOffsetRange)
        .Field("hubcastLayerMask", &RiderController::hubcastLayerMask)
        .Field("hubcastOriginOffset", &RiderController::hubcastOriginOffset);
}

// --- Set-up ---

void RiderController::SetupEnvironment() {
    player = GetComponent<Player>();
    engine = GetComponent<RiderEngine>();
    riderAI = GetComponent<RiderAI>();
    riderPose = GetComponent<RiderPose>();
    if (World* w = World::Instance())
        world = w->SelfAs<World>();
    if (Kelm::Curves* c = Kelm::Curves::Instance())
        curves = c->SelfAs<Kelm::Curves>();
    // The score is read once here and not refreshed each frame, so a later change of team or staff
    // reaches UpdateAero only if this set-up runs again.
    if (const Player* p = player.Get(); p != nullptr && p->team)
        mechanicScore = p->team->GetStaffScoreByRoleNormalized(Kelm::StaffRole::Mechanic, true);
}

void RiderController::SetupMouse(Engine::Handle<GameSpline> spline) {
    const Engine::SplineFollower::Holder holder =
        Engine::SplineFollower::FindOrCreate(gameObject->Owner(), gameObject->name + "_Mouse");
    // FindOrCreate may return an object that was already in the scene. Only one made by this call
    // is recorded as owned, because OnDestroy destroys whatever ownedMouse holds.
    if (holder.madeObject)
        ownedMouse = holder.object;
    mouse = holder.object;
    mouseController = holder.follower;
    Engine::SplineFollower* follower = holder.follower.Get();
    follower->direction = Engine::MovementDirection::Forward;
    follower->SetSpline(spline, 0.0f);
    follower->Play();
}

// Seeding lastPosition keeps the first displacement from being measured from a stale point, and
// copying the road offset into its eased twin starts the rider in its lane instead of drifting
// there.
void RiderController::InitializePositions() {
    lastPosition = transform->Position();
    roadOffsetLerped = roadOffset;
    UpdateMouseTarget();
}

void RiderController::SetMouseTF(float tf) {
    if (Engine::SplineFollower* follower = MouseController())
        follower->SetTF(tf);
}

// Teleports the rider into a lane: both the wanted and the eased offset are set, so no easing
// follows. Call it once a mouse exists, because the target computed without one is the world
// origin.
void RiderController::SetRiderPositionRoadOffset(const Vector3& offset) {
    roadOffset = offset;
    roadOffsetLerped = offset;
    UpdateMouseTarget();
    transform->SetPosition(mousePositionTransformed);
}

void RiderController::Start() {
    startedAt = Engine::Time::TimeSinceStart();
    positions.Bind(gameObject->Self());
    // Must come before UpdateAero, which reads the player, the pose and the mechanic score found
    // here.
    SetupEnvironment();
    UpdateAero();
    InitializePositions();
    FindLaneParts();
    if (Engine::Transform* point = transform->Find("EntropyPoint"))
        entropyPoint = point->gameObject->Self();
    draftEntropy = GameRandom::Range(0.9f, 1.0f);
    // The range matches the 3 second loop in Entropy, so riders start at different points of the
    // same sway curve and do not rock in step.
    entropyPhase = GameRandom::Range(0.0f, 3.0f);
    gearshiftGradThreshold = GameRandom::Range(1.0f, 2.0f);
}

// --- Queries ---

const RiderPowerSource& RiderController::PowerSource() const {
    // The kind is worked out afresh on each call and the cached source is replaced when it
    // differs. State held in the old source goes with it, and a reference returned earlier must
    // not be kept across calls.
    const RiderPowerSource::Kind kind = RiderPowerSource::KindFor(*this);
    if (!powerSource || powerSource->GetKind() != kind)
        powerSource = RiderPowerSource::Make(kind);
    return *powerSource;
}

// Zero stands for an unusable weight, whether the player is missing or the figure is zero,
// negative or not finite. Callers test for it before dividing. The warning is given once per
// rider, since this runs several times a frame.
float RiderController::CheckedWeight() const {
    const Player* p = player.Get();
    const float w = p != nullptr ? p->weightKgTotal : 0.0f;
    if (std::isfinite(w) && w > 0.0f)
        return w;
    if (!badInputLogged) {
        badInputLogged = true;
        Engine::Log::Warning("Rider {} has no usable total weight; it produces no speed",
                             gameObject->name);
    }
    return 0.0f;
}

float RiderController::NetWpkg() const {
    const float w = CheckedWeight();
    return w > 0.0f ? NetWatts() / w : 0.0f;
}

float RiderController::GetWPKG() const {
    const float w = CheckedWeight();
    if (w <= 0.0f)
        return 0.0f;
    // The injected and attraction terms are already per kilogram, so they are scaled up by the
    // weight to be added to watts. At 280 W and 70 kg with 0.5 injected and 0.2 attraction, the
    // sum is (280 + 35 + 14) / 70 = 4.7. The power source then has the last word on the figure.
    return PowerSource().ForceWpkg(*this, (watts + w * InjectedWPKG + w * attractWpkg) / w);
}

Engine::SplineFollower* RiderController::MouseController() const {
    return mouseController.Get();
}

Engine::Handle<GameSpline> RiderController::CurrentSpline() const {
    const Engine::SplineFollower* follower = MouseController();
    return follower != nullptr ? Engine::HandleCast<GameSpline>(follower->spline)
                               : Engine::Handle<GameSpline>();
}

// Swapping splines keeps the follower's TF, so a rider at TF 0.4 continues at 0.4 of the new one.
// When there is no mouse yet, one is made and starts at TF 0.
void RiderController::SetCurrentSpline(Engine::Handle<GameSpline> spline) {
    if (Engine::SplineFollower* follower = MouseController()) {
        follower->SetSpline(spline, follower->TF());
        return;
    }
    SetupMouse(std::move(spline));
}

Vector3 RiderController::MouseControllerPosition() const {
    const Engine::SplineFollower* follower = MouseController();
    return follower != nullptr ? follower->transform->Position() : Vector3::zero;
}

// Distance ridden over spline length, not the mouse's place on the spline. It is not clamped: 12
// km ridden on a 10 km spline gives 1.2.
float RiderController::CourseDelta() const {
    const GameSpline* spline = CurrentSpline().Get();
    if (spline == nullptr || spline->GetSpline().Length() <= 0.0f)
        return 0.0f;
    return distanceRidden / spline->GetSpline().Length();
}

// Never less than one second, even before the start: 0.2 s after StartTime with no offset still
// returns 1. Without a RiderAI the time counts from clock zero.
float RiderController::TimeElapsed() const {
    const RiderAI* aiState = riderAI.Get();
    const double start = aiState != nullptr ? aiState->StartTime : 0.0;
    return std::max(1.0f,
                    static_cast<float>(Engine::Time::TimeSinceStart() - start) + TimeElapsedOffset);
}

// Side-to-side sway, scaled from the entropy point's local position by the curve, the pedal mode
// and the speed. With a curve value of 1, out of the saddle at 12.5 mph, the factor is -0.8 * 1 *
// 1.5 * 0.5 = -0.6. Speed scaling bottoms out at 0.25, so a slow rider still sways, while a pedal
// mode not listed gives none.
Vector3 RiderController::Entropy() const {
    const Engine::GameObject* point = entropyPoint.Get();
    const Kelm::Curves* c = curves.Get();
    if (point == nullptr || c == nullptr)
        return Vector3::zero;
    const float e = c->entropyWheelCurve.Evaluate(std::fmod(Now() + entropyPhase, 3.0f));
    const PedalMode mode = AnimationPedalMode();
    const float m = mode == PedalMode::Casual        ? 1.0f
                    : mode == PedalMode::Effort      ? 1.2f
                    : mode == PedalMode::Suffer      ? 1.3f
                    : mode == PedalMode::OutOfSaddle ? 1.5f
                                                     : 0.0f;
    const float s = std::clamp(speedMph() / 25.0f, 0.25f, 1.0f);
    return point->transform.LocalPosition() * (-0.8f * e * m * s);
}

PedalMode RiderController::AnimationPedalMode() const {
    const RiderPose* animation = riderPose.Get();
    return animation != nullptr ? animation->PosePedalMode() : PedalMode::Casual;
}

bool RiderController::ShouldRaycastVerticalPosition() const {
    // Every rider is set on the road, and kept clear of the others, seen or not: whether he is
    // on screen hangs on the drawn mesh, what he wears and the camera, none of which may
    // change how his race rides.
    return true;
}

// Avoidance is dropped when the frame rate reading is 20 or lower, and also when there is no meter
// to read, so its cost does not add to an already slow frame.
bool RiderController::ShouldDoCapsuleAvoidance() const {
    const FPSManager* meter = FPSManager::Instance();
    const Player* p = player.Get();
    return meter != nullptr && meter->fps3s > 20.0f && p != nullptr && p->LinedUp &&
           avoidanceEnabled && ShouldRaycastVerticalPosition();
}

bool RiderController::IsITT() const {
    if (!sessionRacing || !sessionRacing->race)
        return false;
    // The stage's format wins over the race's, so a time trial stage inside a race of another
    // format counts as a time trial.
    const auto stage = sessionRacing->stage();
    const Kelm::RaceFormat format = stage ? stage->format : sessionRacing->race->format;
    return format == Kelm::RaceFormat::IndividualTimeTrial;
}

// A plain horizontal distance, not a 0 to 1 value. Height is left out so that the body's vertical
// placement on the road does not count as lag behind the mouse.
float RiderController::GetNormalizedMouseDistance() const {
    const Vector3 d = MouseControllerPosition() - transform->Position();
    return std::sqrt(d.x * d.x + d.z * d.z);
}

// Positive while the mouse is ahead of the body along its own direction of travel, negative once
// the body has passed it, and 0 when there is no mouse.
float RiderController::GetMouseDot() const {
    const Engine::SplineFollower* follower = MouseController();
    if (follower == nullptr)
        return 0.0f;
    return Vector3::Dot(follower->transform->Position() - transform->Position(),
                        follower->transform->Forward());
}

// Falls back to this rider's own Start time while there is no session or its load time is not set,
// so the settling delays still have something to count from.
double RiderController::SceneLoadedTime() const {
    return session && session->loadedTime > 0 ? session->loadedTime : startedAt;
}

// --- Each frame ---

void RiderController::Update() {
    // 0. This frame's power, before anything reads it.
    PowerSource().TakePower(*this);
    const Kelm::Curves* c = curves.Get();
    // 1. The tuner's speed factors.
    const RiderSpeedModel::Tuning tuning = RiderSpeedModel::Tuning::From(*Kelm::Tuner::Instance());
    // These copies are what CalculateControllerSpeed reads later in the frame. The remote
    // calculation asks the tuner itself and does not depend on them.
    forwardForceMultiplier = tuning.forwardForceMultiplier;
    descentMultiplier = tuning.descentMultiplier;
    carriedMomentumMultiplier = tuning.carriedMomentumMultiplier;
    carriedMomentumPowerFactor = tuning.carriedMomentumPowerFactor;
    carriedMomentumWeightFactor = tuning.carriedMomentumWeightFactor;
    wpkg = NetWpkg();
    // 2. Scene and session.
    const World* w = world.Get();
    session = w != nullptr ? w->session : nullptr;
    // The racing session stays the same for a race: cast only when the session is another.
    if (!sessionRacing || static_cast<const Kelm::Session*>(sessionRacing.get()) != session.get())
        sessionRacing = std::dynamic_pointer_cast<Kelm::SessionRacing>(session);
    settledInScene = Engine::Time::TimeSinceStart() - SceneLoadedTime() > 3.0;
    // 3.-4. Gradient and its penalties.
    UpdateGradient();
    if (c != nullptr) {
        ascentPenalty = RiderSpeedModel::AscentPenalty(*c, gradAngle);
        descentPenalty = RiderSpeedModel::DescentPenalty(*c, gradAngle);
    }
    // 5. Distance to the start line.
    const Engine::SplineFollower* follower = MouseController();
    // Positive before the line and negative after it: with a run-in of 200, a follower at 150
    // gives 50 and one at 260 gives -60.
    distanceFromStartline = session && follower != nullptr && follower->spline
                                ? session->runinLength - follower->Distance()
                                : 0.0f;
    // 6. A fresh gap from the worker.
    TakeTimecheckMark();
    // 7. Lanes.
    UpdateLaneEasing(Engine::Time::DeltaTime());
    // Has to follow the lane easing, since it builds the target from the eased offset.
    UpdateMouseTarget();
    // 8. Control point and travel direction.
    UpdateCurrentControlPoint();
    UpdateRouteNormal();
    // 9. Averages and the worker's snapshot.
    UpdateAverages();
    PublishWorkerPositions();
    // 10. Drafting: this frame's sample for the worker and its last score, then close
    // following and the pull towards the partner.
    UpdateDraft();
    UpdateCloseFollowing(Engine::Time::DeltaTime());
    UpdateAttraction();
    // 11. Motion.
    UpdateMotion();
    // 12. Wheels, forks and the aerodynamic coefficient.
    UpdateWheels();
    // Running after the motion step means each speed calculation uses the coefficient from the
    // frame before.
    UpdateAero();
    // 14. Time check.
    UpdateTimeCheck();
    // 15. Junction choice, trainer resistance, then sounds.
    UpdateJunctionChoice();
    UpdateControllable();
    UpdateSounds();
}

// Folds the body's local pitch from 0 to 360 into a signed angle with the opposite sign: 350
// becomes +10 and 10 becomes -10. Without the fold a small tilt past zero would read as nearly a
// full turn.
void RiderController::UpdateGradient() {
    const float a = Mathf::Repeat(transform->LocalEulerAngles().x, 360.0f);
    gradAngle = a > 180.0f ? 360.0f - a : -a;
}

void RiderController::UpdateMouseTarget() {
    const Engine::SplineFollower* follower = MouseController();
    if (follower == nullptr) {
        mousePositionTransformed = Vector3::zero;
        return;
    }
    const Vector3 at = follower->transform->Position();
    const float yaw = follower->transform->EulerAngles().y;
    // The offset is turned by yaw alone so that it stays level and its width does not shrink on
    // slopes. The next line then drops any vertical part of the offset, leaving the target at the
    // mouse's height.
    Vector3 target = at + Quaternion::Euler(0.0f, yaw, 0.0f) * roadOffsetLerped;
    target.y = at.y;
    mousePositionTransformed = target;
}

// Shared by the local and the remote speed step, so both see the same wind, weight, brake and
// gradient. Only the force figure is the caller's choice. The last speed is fed back in, which
// ties each step to the one before.
RiderSpeedModel::Inputs RiderController::SpeedInputs(float wpkgForForce) const {
    RiderSpeedModel::Inputs in;
    in.wpkg = wpkgForForce;
    in.netWatts = NetWatts();
    in.weightKgTotal = CheckedWeight();
    in.gradAngle = gradAngle;
    in.breakingForce = std::clamp(breakingForce, 0.0f, 1.0f);
    in.dt = Engine::Time::DeltaTime();
    in.windSpeedMph = session ? session->WindSpeedMph() : 0.0f;
    in.windAngleDelta = windAngleDelta;
    in.aeroCoeff = aeroCoeff;
    in.lastSpeedMph = speedMph();
    in.moveSpeed = moveSpeed;
    in.avoidanceCoeff = AvoidanceCoeff;
    return in;
}

float RiderController::CalculateControllerSpeed() {
    const Kelm::Curves* c = curves.Get();
    if (c == nullptr || CheckedWeight() <= 0.0f)
        return 0.0f;
    // Written back before GetWPKG runs below, because that reads the watts member directly and a
    // value that is not finite would spread into the force figure.
    watts = FinitePower();
    RiderSpeedModel::Tuning tuning{forwardForceMultiplier, descentMultiplier,
                                   carriedMomentumMultiplier, carriedMomentumPowerFactor,
                                   carriedMomentumWeightFactor};
    const float speed = RiderSpeedModel::Step(*c, tuning, SpeedInputs(GetWPKG()), speedTerms);
    if (std::isfinite(speed))
        return speed;
    Engine::Log::Warning("Rider {} reached no finite speed; stopped", gameObject->name);
    // The terms carry over from step to step, so they are cleared here; otherwise one bad value
    // could keep spoiling later speeds.
    speedTerms = {};
    return 0.0f;
}

// Keeps apart from the local calculation: it has its own carried terms, leaves the watts member
// untouched and does not pass its figure through the power source's ForceWpkg. The weight check up
// front also guards the division further down.
float RiderController::CalculateControllerSpeedRemote() {
    const Kelm::Curves* c = curves.Get();
    if (c == nullptr || CheckedWeight() <= 0.0f)
        return 0.0f;
    // An online rider's power comes from the network: one bad reading must not leave the
    // speed terms poisoned for the rest of the ride.
    const float power = FinitePower();
    const float w = CheckedWeight();
    RiderSpeedModel::Inputs in = SpeedInputs((power + w * InjectedWPKG + w * attractWpkg) / w);
    in.remote = true;
    const RiderSpeedModel::Tuning tuning = RiderSpeedModel::Tuning::From(*Kelm::Tuner::Instance());
    const float speed = RiderSpeedModel::Step(*c, tuning, in, remoteTerms);
    if (std::isfinite(speed))
        return speed;
    remoteTerms = {};
    return 0.0f;
}

// Reads NaN or infinite watts as 0 without changing the member; the local speed step stores the
// result itself. The flag limits the warning to one per rider.
float RiderController::FinitePower() {
    if (std::isfinite(watts))
        return watts;
    if (!badPowerLogged)
        Engine::Log::Warning("Rider {} has no finite power; read as 0 W", gameObject->name);
    badPowerLogged = true;
    return 0.0f;
}

void RiderController::UpdateMotion() {
    const Vector3 body = transform->Position();
    // Measured from the position LateUpdate stored, so it takes in the physics steps run since
    // then.
    displacement = Vector3::Distance(lastPosition, body);
    // Distance and climbing count only once the rider has started, so movement before that is left
    // out. Climbing adds up rises alone: going up 5, down 3 and up 2 gives 7.
    if (const RiderAI* aiState = riderAI.Get(); aiState != nullptr && aiState->StartedRiding()) {
        distanceRidden += displacement;
        if (body.y > lastPosition.y)
            elevationClimbed += body.y - lastPosition.y;
    }
    if (PowerSource().FollowsServer())
        return;
    const float speed = CalculateControllerSpeed();
    const RiderPose* animation = riderPose.Get();
    const float effortMotionDelta =
        animation != nullptr ? animation->EffortMotionSpeedFactor() : 1.0f;
    // The effort factor changes only how fast the mouse travels. The reported speed below leaves
    // it out: with a speed of 10 and a factor of 1.1 the mouse runs at 11, while speedMs comes
    // from 10.
    if (Engine::SplineFollower* follower = MouseController())
        follower->speed = speed * effortMotionDelta;
    speedMs = speed * World::SpeedMult;
    moving = speedMs * MphPerMs > 0.1f;
    // Set after the speed step, so the wind angle found here takes effect in the next frame.
    windAngleDelta = RiderSpeedModel::WindAngleDelta(session ? session->windAngle : 0.0f,
                                                     transform->EulerAngles().y);
}

void RiderController::UpdateAero() {
    if (PowerSource().FollowsServer())
        return;
    const RiderPose* animation = riderPose.Get();
    const bool inTTBars = animation != nullptr && animation->InTTBars();
    const PedalMode mode = AnimationPedalMode();
    const Player* p = player.Get();
    // The first match wins: time trial bars, then the time trial discipline, then the aero pose.
    // With a base of 0.5, bike aero 10 and wheels aero 10, the coefficient is 0.5 * 0.9 * 0.96 =
    // 0.432, and a mechanic score of 1 lowers it to 0.382. The floor of zero at the end keeps
    // large kit or staff values from turning it negative.
    float base = 1.0f;
    if (inTTBars)
        base = 0.2f;
    else if (p != nullptr && p->discipline == Kelm::Discipline::TimeTrial)
        base = 0.5f;
    else if (mode == PedalMode::Aero)
        base = 0.7f;
    const float bikeAero = p != nullptr && p->KitBike ? p->KitBike->aero : 0.0f;
    const float wheelsAero = p != nullptr && p->KitWheels ? p->KitWheels->aero : 0.0f;
    aeroCoeff = base * (1.0f - bikeAero * 0.01f) * (1.0f - wheelsAero * 0.004f);
    if (p != nullptr && p->team)
        aeroCoeff -= mechanicScore * 0.05f;
    aeroCoeff = std::max(aeroCoeff, 0.0f);
}

void RiderController::FindBikeParts() {
    if (bikePartsFound)
        return;
    // Marked before the search so that a part the model lacks is not looked for again on every
    // frame and physics step. ForgetBikeParts is the way to make it search again.
    bikePartsFound = true;
    auto find = [this](const char* path) {
        Engine::Transform* part = transform->Find(path);
        return part != nullptr ? part->gameObject->Self() : Engine::Handle<Engine::GameObject>();
    };
    frontWheel = find(FrontWheelPath);
    backWheel = find(BackWheelPath);
    forks = find(ForksPath);
    // The forks' own angles are kept as the rest pose; steering replaces only the yaw and reuses x
    // and z from here.
    if (const Engine::GameObject* f = forks.Get())
        forksEulerAngles = f->transform.LocalEulerAngles();
}

void RiderController::UpdateWheels() {
    FindBikeParts();
    // Distance builds up over frames that are not drawn and is spent in one turn on the next drawn
    // one. Three frames of 0.1 m turn the wheels by 0.3 m, so no rolling is lost.
    wheelTurnDistance += displacement;
    if (Engine::Time::IsDrawnFrame()) {
        UpdateWheelsRotation(wheelTurnDistance);
        wheelTurnDistance = 0;
    }
    // The forks steer every frame: the front wheel hangs on them, and the rider is set on the
    // road below both wheels.
    if (Engine::GameObject* f = forks.Get()) {
        // The fixed 1.5 forward keeps the look direction pointing ahead and the steering small: a
        // sideways sway of 0.1 gives a yaw of about 3.8 degrees.
        const float yaw = Quaternion::LookRotation(Entropy() + Vector3(0, 0, 1.5f)).eulerAngles().y;
        f->transform.SetLocalEulerAngles(Vector3(forksEulerAngles.x, yaw, forksEulerAngles.z));
    }
}

void RiderController::UpdateWheelsRotation(float distance) {
    FindBikeParts();
    for (const auto* wheel : {&frontWheel, &backWheel}) {
        Engine::GameObject* w = wheel->Get();
        if (w == nullptr)
            continue;
        // Rolling without slipping: the wheel turns by the distance over its radius, at any
        // frame rate and for any size of rider.
        const float radius = WheelRadius * std::abs(w->transform.LossyScale().y);
        // A radius of 0.35 m and 0.7 m of travel give 2 radians, a turn of about -114.6 degrees.
        // The check skips a wheel scaled to zero and a distance that is not finite, either of
        // which would ruin its rotation.
        if (radius > 0.0f && std::isfinite(distance))
            w->transform.Rotate(Vector3(-distance / radius * Mathf::Rad2Deg, 0.0f, 0.0f));
    }
}

// Call this when the bike's parts have been replaced. The old handles stay in place until the next
// FindBikeParts looks the paths up again.
void RiderController::ForgetBikeParts() {
    bikePartsFound = false;
}

void RiderController::UpdateTimeCheck() {
    timecheckCp = currentCp;
    // Each control point is stamped once on arrival, not on every frame spent at it. A gap with no
    // control point leaves the last one remembered, so coming back to the same point does not
    // stamp it again.
    if (timecheckCp && timecheckCp != lastTimecheckCp) {
        if (const Player* p = player.Get())
            timecheckCp->SetTimeCheck(*p->gameObject, Now());
        lastTimecheckCp = timecheckCp;
    }
    PublishWorkerRoute();
}

void RiderController::UpdateSounds() {
    const RiderAI* aiState = riderAI.Get();
    const bool riding = aiState != nullptr && aiState->StartedRiding();
    const double now = Engine::Time::TimeSinceStart();
    sfx.quiet = true;
    // Sound stays quiet until the rider is moving, settled and riding, and more than 5 seconds
    // have passed since the scene loaded.
    if (moving && settledInScene && riding)
        sfx.quiet = now - SceneLoadedTime() <= 5.0;
    const float mph = speedMph();
    if (moving && settledInScene && mph >= 1.0f) {
        // While rolling at 1 mph or more, exactly one of the two loops plays: drivetrain when
        // pedalling, freehub when coasting.
        sfx.drivetrainPlaying = Cadence() >= 1.0f;
        sfx.freehubPlaying = !sfx.drivetrainPlaying;
    } else {
        sfx.drivetrainPlaying = sfx.freehubPlaying = false;
    }
    const RiderPose* animation = riderPose.Get();
    const float animationCadence = animation != nullptr ? animation->AnimationCadence() : Cadence();
    // Cadence below 12 gives a pitch of 0, since 12 / 80 is the 0.15 limit; a cadence of 40 gives
    // 0.5.
    sfx.drivetrainPitch = animationCadence / 80.0f < 0.15f ? 0.0f : animationCadence / 80.0f;
    // Volume rises with both cadence and power and tops out at 0.5. At a cadence of 90 and 150 W
    // it is 1 * 0.5 * 0.5 = 0.25.
    sfx.drivetrainVolume = (sfx.quiet ? 0.0f : 1.0f) * Mathf::Clamp01(animationCadence / 90.0f) *
                           Mathf::Clamp01(NetWatts() / 300.0f) * 0.5f;
    sfx.freehubPitch = std::clamp(mph / 20.0f, 0.3f, 1.5f);
    if (sfx.quiet)
        return;
    // A shift needs a power rise of more than 30 W, or a gradient change either way beyond the
    // random threshold. Both are compared with the values at the last shift, so slow changes add
    // up: with a threshold of 1.5 and a last shift at 2 degrees, reaching 3.6 is enough. A drop in
    // power alone does not count.
    const bool change = watts - lastGearshiftWatts > 30.0f ||
                        std::fabs(gradAngle - lastGearshipGrad) > gearshiftGradThreshold;
    if (change && animationCadence > 10.0f && now - lastGearshiftTime > 6.0) {
        sfx.derailleurPitch = std::clamp(animationCadence / 90.0f, 0.8f, 1.8f);
        ++sfx.gearshifts;
        lastGearshiftWatts = watts;
        lastGearshipGrad = gradAngle;
        lastGearshiftTime = now;
        gearshiftGradThreshold = GameRandom::Range(1.0f, 2.0f);
    }
}

// --- Physics step ---

void RiderController::FixedUpdate() {
    // The body is moved first because PlaceOnRoad then overrides its height and rotation; in the
    // other order the easing would lift or tilt the wheels off the road just found.
    if (!PowerSource().FollowsServer())
        StepBody(Engine::Time::FixedDeltaTime());
    if (ShouldRaycastVerticalPosition())
        PlaceOnRoad();
}

void RiderController::StepBody(float step) {
    const Engine::SplineFollower* follower = MouseController();
    if (follower == nullptr)
        return;
    const Engine::Transform& m = *follower->transform;
    const Quaternion targetRotation =
        Quaternion::Euler(m.EulerAngles().x, YawOf(m.Forward()), 0.0f);
    const Vector3 position = transform->Position();
    const Vector3 push = CapsulePushOut(position);
    // Clamping the blend to 1 keeps a long step from overshooting the push and swinging the rider
    // from side to side.
    solverOffsetLerped += (push - solverOffsetLerped) * Mathf::Clamp01(AvoidSpeed() * step);
    const Vector3 goal =
        mousePositionTransformed + solverOffsetLerped + Vector3(0, verticalOffsetNoRaycast, 0);
    // Each step closes a share of the remaining gap, so the body trails a moving mouse. With a
    // step of 0.02 and a position speed of 5, that share is 10 percent.
    transform->SetPositionAndRotation(
        position + (goal - position) * Mathf::Clamp01(step * riderPositionSpeed),
        Quaternion::Slerp(transform->Rotation(), targetRotation, step * riderRotateSpeed));
}

// Looks down first and up only if that finds nothing, so a wheel that has sunk below the surface
// can still find it above. Each ray reaches hubcastHeight and sees only the layers in the mask.
std::optional<Vector3> RiderController::RoadPointBelow(const Vector3& origin) const {
    Engine::PhysicsWorld& physics = Engine::Physics::World();
    if (auto hit =
            physics.Raycast(Engine::Ray(origin, Vector3::down), hubcastHeight, hubcastLayerMask))
        return hit->point;
    if (auto hit =
            physics.Raycast(Engine::Ray(origin, Vector3::up), hubcastHeight, hubcastLayerMask))
        return hit->point;
    return std::nullopt;
}

void RiderController::PlaceOnRoad() {
    FindBikeParts();
    const Engine::GameObject* front = frontWheel.Get();
    const Engine::GameObject* back = backWheel.Get();
    if (front == nullptr || back == nullptr)
        return;
    const auto frontHit = RoadPointBelow(front->transform.Position() + hubcastOriginOffset);
    const auto backHit = RoadPointBelow(back->transform.Position() + hubcastOriginOffset);
    if (!frontHit || !backHit) {
        // No road under a wheel: the rider keeps its height rather than dropping anywhere.
        if (!missedRoadLogged) {
            missedRoadLogged = true;
            Engine::Log::Warning("No road under rider {}; it keeps its last height",
                                 gameObject->name);
        }
        return;
    }
    const Vector3 along = *frontHit - *backHit;
    Vector3 position = transform->Position();
    // The body sits at the mean of the two contact heights and points along the line between them.
    // Hits at 10.2 in front and 10.0 behind, 1 m apart on the level, give a height of 10.1 and a
    // slope of about 11.3 degrees.
    position.y = (frontHit->y + backHit->y) / 2.0f;
    // Two hits at the same point leave no direction to look along, so the rotation is kept and
    // only the height changes.
    if (along.SqrMagnitude() > 0.0f)
        transform->SetPositionAndRotation(position, Quaternion::LookRotation(along));
    else
        transform->SetPosition(position);
}

void RiderController::OnDestroy() {
    // A mouse made for this rider leaves with it; one found in the scene stays.
    if (Engine::GameObject* made = ownedMouse.Get())
        made->Owner().Destroy(*made);
}

void RiderController::LateUpdate() {
    const Vector3 body = transform->Position();
    // The distance must be taken before lastPosition is overwritten below, or it would come out as
    // zero.
    if (PowerSource().FollowsServer())
        displacement = Vector3::Distance(lastPosition, body);
    lastPosition = body;
    ReadTrainer();
}

TAVRIN_REGISTER_COMPONENT(RiderController);
