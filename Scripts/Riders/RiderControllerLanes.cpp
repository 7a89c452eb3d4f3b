// The lane members of RiderController: the lateral offset from the mouse, its easing and
// blocking, close following, and the capsule push-out.
#include <algorithm>
#include <cmath>

#include "Scripts/Core/FPSManager.h"
#include "Scripts/Riders/CapsuleColliderSolver.h"
#include "Scripts/Riders/RiderAI.h"
#include "Scripts/Riders/RiderController.h"
#include "Scripts/Riders/RiderSphere.h"
#include "Scripts/Routes/SplineControlPoint.h"
#include "Scripts/World/Player.h"
#include "Scripts/World/World.h"
#include "engine/Math/Mathf.h"

using Engine::Mathf;
using Engine::Vector3;

// Both parts are optional: without the sphere nothing blocks the lane easing, and without the
// solver CapsulePushOut gives zero.
void RiderController::FindLaneParts() {
    if (Engine::Transform* trigger = transform->Find("Character/RiderSphereTrigger"))
        riderSphere = trigger->gameObject->GetComponent<RiderSphere>();
    capsuleSolver = gameObject->GetComponent<CapsuleColliderSolver>();
}

bool RiderController::HasCustomRoadWidth() const {
    // A control point without a width of its own falls back to the world's.
    return currentCp != nullptr && currentCp->RoadWidth > 0;
}

float RiderController::RoadWidth() const {
    return HasCustomRoadWidth() ? currentCp->RoadWidth : World::RoadWidth;
}

float RiderController::RoadOffsetLimit() const {
    // A road narrower than both margins keeps the rider on its centre line.
    return std::max(0.0f, RoadWidth() / 2 - RoadEdgeMargin);
}

void RiderController::UpdateRoadOffsetConfines() {
    const float limit = RoadOffsetLimit();
    // std::clamp would let NaN through, so a broken offset goes back to the centre line. Only x is
    // bounded.
    roadOffset.x = std::isfinite(roadOffset.x) ? std::clamp(roadOffset.x, -limit, limit) : 0.0f;
}

void RiderController::AddRoadOffset(const Vector3& delta) {
    roadOffset += delta;
    UpdateRoadOffsetConfines();
}

// The time noted here makes UpdateCloseFollowing hold its lane drift for 0.25 s, so that it does
// not undo the push at once.
void RiderController::AddAvoidance(const Vector3& delta) {
    AddRoadOffset(delta);
    lastRiderSphereAvoidance = Engine::Time::TimeSinceStart();
}

// roadOffset is the target lane and roadOffsetLerped the lane reached so far; only the latter
// moves here, after the target is brought within the road.
void RiderController::UpdateLaneEasing(float dt) {
    UpdateRoadOffsetConfines();
    // The share of the gap closed grows with speed: at 30 mph a 0.02 s frame closes 2%, and a
    // standing rider does not slide sideways.
    const float t = Mathf::Clamp01(dt * speedMph() / 30.0f);
    Vector3 step = (roadOffset - roadOffsetLerped) * t;
    if (const RiderSphere* sphere = riderSphere.Get()) {
        bool left = false, right = false;
        const Vector3 body = transform->Position();
        const Vector3 bodyRight = transform->Right();
        for (const auto& handle : sphere->overlappingPlayers) {
            const Player* other = handle.Get();
            if (other == nullptr)
                continue;
            const Vector3 offset = other->transform->Position() - body;
            if (offset.SqrMagnitude() > BlockingDistanceSqr)
                continue;
            // The sign tells the side: negative is left, positive right. A rider exactly ahead or
            // behind blocks neither.
            const float side = Vector3::Dot(bodyRight, offset);
            left = left || side < 0;
            right = right || side > 0;
            if (left && right)
                break;
        }
        // Only a step towards the blocked side is dropped; moving away from the neighbour stays
        // possible.
        if ((right && step.x > 0) || (left && step.x < 0))
            step.x = 0;
    }
    // Caps the sideways speed at 2 units per second, however far away the target is.
    roadOffsetLerped = Vector3::MoveTowards(roadOffsetLerped, roadOffsetLerped + step, 2.0f * dt);
}

// Follows the handles from player to controller and gives null when either is gone, so callers
// must check it.
const RiderController* RiderController::DraftPartner() const {
    const Player* partner = closestRider.Get();
    return partner != nullptr ? partner->riderController.Get() : nullptr;
}

void RiderController::UpdateCloseFollowing(float dt) {
    const RiderController* partner = DraftPartner();
    if (partner == nullptr || PowerSource().FollowsServer() || IsITT() || !IsMoving())
        return;
    const RiderAI* ai = riderAI.Get();
    if (ai == nullptr || !ai->StartedRiding())
        return;
    const float d = Vector3::Distance(transform->Position(), partner->transform->Position());
    // The distance to keep is avoidanceDistance up to 20 mph and grows with speed above that: 1.2
    // becomes 1.8 at 30 mph.
    const float near = avoidanceDistance * std::max(speedMph() / 20.0f, 1.0f);
    if (d < near) {
        const float s = turnOffset;
        Vector3 step(s, 0, 0);
        // Two riders steering the same way would stay stuck together: the follower turns.
        if ((partner->avoidanceVector - Vector3(s, 0, 0)).SqrMagnitude() < 1e-10f) {
            // The sign is kept in turnOffset, so the next frames go on steering the new way.
            turnOffset = -s;
            step = Vector3(-s, 0, 0);
        }
        avoidanceVector = step;
        // With a turnOffset of 0.01 the lane shifts 0.2 units per second. The road limit is
        // applied later, by UpdateLaneEasing.
        roadOffset += step * (dt * 20.0f);
        // Turns the weave round at -0.5 and -2.8, so the rider swings between these two offsets
        // while it stays too close.
        if (roadOffset.x > -0.5f && turnOffset > 0)
            turnOffset = -std::abs(turnOffset);
        else if (roadOffset.x < -2.8f && turnOffset < 0)
            turnOffset = std::abs(turnOffset);
        return;
    }
    // Cleared because a rider following this one compares its own steering with this vector; an
    // old value would make it turn for nothing.
    avoidanceVector = Vector3::zero;
    const FPSManager* meter = FPSManager::Instance();
    // Without a frame rate meter the frame rate counts as low, and the drift below is left out.
    const bool smooth = meter != nullptr && meter->fps3s > 25.0f;
    const bool pushedLately = Engine::Time::TimeSinceStart() - lastRiderSphereAvoidance <= 0.25;
    // Closes a share dt of the gap to the partner's lane plus the random offset from DraftStep, so
    // followers do not all line up on one line.
    if (smooth && !pushedLately && !ai->HasAttackedVeryRecently())
        roadOffset += (partner->roadOffset + randomRoadOffset - roadOffset) * Mathf::Clamp01(dt);
}

float RiderController::AvoidSpeed() const {
    const CapsuleColliderSolver* solver = capsuleSolver.Get();
    // The fallback speed for a rider object without a solver.
    return solver != nullptr ? solver->avoidSpeed : 10.0f;
}

Vector3 RiderController::CapsulePushOut(const Vector3& center) const {
    CapsuleColliderSolver* solver = capsuleSolver.Get();
    // The solver is asked only while ShouldDoCapsuleAvoidance allows it; otherwise the body stays
    // where it was placed.
    if (solver == nullptr || !ShouldDoCapsuleAvoidance())
        return Vector3::zero;
    return solver->ResolveFromPoint(center);
}
