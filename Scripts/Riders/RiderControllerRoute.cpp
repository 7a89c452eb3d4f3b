// Where the rider is on the map's road network, the junction branches ahead, and the moves
// onto another spline: a junction turn, a reversal, a skip ahead.
#include <algorithm>
#include <cmath>

#include "Scripts/Riders/RiderController.h"
#include "Scripts/Routes/GameSpline.h"
#include "Scripts/Routes/JunctionOption.h"
#include "Scripts/Routes/SplineControlPoint.h"
#include "Scripts/Routes/SplineMaker.h"
#include "Scripts/World/Player.h"
#include "Scripts/World/RemotePlayer.h"
#include "Scripts/World/RideScreens.h"
#include "Scripts/World/Session.h"
#include "Scripts/World/World.h"
#include "engine/Spline/SplineFollower.h"

namespace {

using Engine::MovementDirection;
using Engine::Vector3;

// A null spline, or one without a game object, counts as untagged, so callers can pass what
// CurrentSpline() gives without a check of their own.
bool HasTag(const GameSpline* spline, const char* tag) {
    return spline != nullptr && spline->gameObject != nullptr &&
           spline->gameObject->CompareTag(tag);
}

double Now() {
    return Engine::Time::TimeSinceStart();
}

// Zero maps to Backward, so a caller that can hold an unknown normal has to test for 0 first, as
// RouteNormalMoveDirection does.
MovementDirection DirectionOf(float normal) {
    return normal > 0.0f ? MovementDirection::Forward : MovementDirection::Backward;
}

}  // namespace

// --- Where the rider is ---

void RiderController::UpdateCurrentControlPoint() {
    const Engine::SplineFollower* follower = MouseController();
    Engine::Handle<GameSpline> spline = CurrentSpline();
    // Without a follower or a spline the control points from the last update stay in place.
    if (follower == nullptr || !spline)
        return;
    currentCp = spline->ControlPoint(spline->GetSpline().ControlPointIndexAtTF(follower->TF()));
    // Clearing closestSpline here makes UpdateRouteNormal return early, so it does not work from a
    // road the rider can no longer be placed on.
    if (!currentCp) {
        Engine::Log::Warning("There is no Current Spline Segment!");
        closestCp = nullptr;
        closestSpline = {};
        return;
    }
    // On a base road the rider's own control point is the closest one. On any other spline, such
    // as a junction, the point's link to the nearest base road segment stands in, and
    // closestSpline is empty when there is no such link.
    if (HasTag(spline.Get(), BaseRouteTag)) {
        closestCp = currentCp;
        closestSpline = spline;
    } else {
        closestCp = currentCp->ClosestRouteSegment();
        closestSpline = closestCp ? closestCp->Spline() : Engine::Handle<GameSpline>();
    }
}

// Needs closestCp and closestSpline as UpdateCurrentControlPoint leaves them, so that one runs
// first wherever the spline or the position has changed.
void RiderController::UpdateRouteNormal() {
    if (MouseController() == nullptr || !closestSpline)
        return;
    RouteNormal = 0;
    RouteNormal = CalculateRouteNormal();
    // A zero is not remembered. The last known sign is stored together with its road, because the
    // same sign on another road could mean the opposite way.
    if (RouteNormal != 0.0f) {
        lastValidRouteNormal = RouteNormal;
        lastValidRouteNormalSpline = closestSpline;
    }
}

// Tells which way the rider goes along the closest base road: 1 towards rising TF, -1 towards
// falling TF, 0 when it cannot be told. It also refreshes closestRouteTF, which
// GatherJunctionCandidates reads.
float RiderController::CalculateRouteNormal() {
    const Engine::SplineFollower* follower = MouseController();
    GameSpline* road = closestSpline.Get();
    if (follower == nullptr || !follower->spline || road == nullptr || !closestCp)
        return 0.0f;
    // The own rider gets the exact nearest place on the road. The others make do with the TF of
    // their closest control point, which saves the search along the spline.
    closestRouteTF = IsOwnRider()
                         ? SplineMaker::GetClosestTFOnSpline(MouseControllerPosition(), *road)
                         : closestCp->TF();
    // Riding the road itself, the follower's direction is the answer and no geometry is needed.
    if (CurrentSpline() == closestSpline)
        return follower->direction == MovementDirection::Backward ? -1.0f : 1.0f;
    const Engine::Spline& curve = road->GetSpline();
    const int index = closestCp->Index();
    // The index is checked against the refreshed point count before NextIndex sees it; -1 then
    // leads to the branch for a missing next point.
    const int next =
        index >= 0 && index < curve.RefreshedPointCount() ? curve.NextIndex(index) : -1;
    const std::shared_ptr<SplineControlPoint> nextCp = road->ControlPoint(next);
    if (!nextCp) {
        // Remembering the point limits the error to one entry while the rider stays at the same
        // control point.
        if (loggedNoNextCp != closestCp)
            Engine::Log::Error("CalculateRouteNormal() Could not determine the next control point");
        loggedNoNextCp = closestCp;
        return 0.0f;
    }
    const Vector3 along = nextCp->ThreadSafePosition() - closestCp->ThreadSafePosition();
    if (along.SqrMagnitude() <= 0.0f) {
        // Two points on one spot tell no direction: keep the last one told on this road.
        return lastValidRouteNormalSpline == closestSpline ? lastValidRouteNormal : 0.0f;
    }
    // The sign tells whether the rider faces along the segment or against it. Facing exactly
    // across it gives a dot product of 0 and counts as 1.
    return Vector3::Dot(along.Normalized(), follower->transform->Forward()) >= 0.0f ? 1.0f : -1.0f;
}

// Falls back on the last known normal, but only if it was told on the road that is closest now.
// Otherwise the result is empty and the caller must leave the rider where he is.
std::optional<MovementDirection> RiderController::RouteNormalMoveDirection() const {
    if (RouteNormal != 0.0f)
        return DirectionOf(RouteNormal);
    Engine::Log::Error("RouteNormalMoveDirection Exception RouteNormal is 0");
    if (lastValidRouteNormal != 0.0f && lastValidRouteNormalSpline == closestSpline &&
        closestSpline)
        return DirectionOf(lastValidRouteNormal);
    return std::nullopt;
}

// Measured from the closest control point, not from the rider's exact place. On a road of length
// 1000 with that point at 300, 700 is left riding forward and 300 riding back. A RouteNormal of 0
// is counted like riding back.
float RiderController::LengthLeftNearestSpline() const {
    const GameSpline* road = closestSpline.Get();
    if (road == nullptr || !closestCp)
        return 0.0f;
    return RouteNormal > 0.0f ? road->GetSpline().Length() - closestCp->Distance()
                              : closestCp->Distance();
}

// Asks for strictly more than JunctionDist to the end ahead. Unlike LengthLeftNearestSpline, an
// unknown direction gives false here.
bool RiderController::EnoughLengthLeftNearestSpline() const {
    const GameSpline* road = closestSpline.Get();
    if (road == nullptr || !closestCp)
        return false;
    const float at = closestCp->Distance();
    if (RouteNormal > 0.0f)
        return at < road->GetSpline().Length() - World::JunctionDist;
    return RouteNormal < 0.0f && at > World::JunctionDist;
}

// TakeSelectedBranch stamps lastTurn; until TurnDuration has passed, UpdateJunctionChoice picks no
// new branch.
bool RiderController::IsTurning() const {
    return Now() - lastTurn < TurnDuration;
}

// --- Junctions ---

bool RiderController::BranchReached(const Kelm::JunctionOption& option, float tf) const {
    // The option must have a breakCp; TakeSelectedBranch checks that before it calls. With the
    // break at TF 0.4, a rider going forward has reached it at 0.45, one going back at 0.35. With
    // RouteNormal 0 no branch counts as reached.
    const float at = option.breakCp->TF();
    if (RouteNormal > 0.0f)
        return tf >= at;
    return RouteNormal < 0.0f && tf <= at;
}

void RiderController::UpdateJunctionChoice() {
    const bool online = session && session->online;
    if ((online && !IsOwnRider()) || MouseController() == nullptr)
        return;
    // This comes before the racing, turning and interval checks, so a branch already selected is
    // tested on every call, while new choices are made only once per JunctionCheckInterval.
    if (SelectedJunctionOption)
        TakeSelectedBranch();
    if ((session && session->type == Kelm::SessionType::Racing) || IsTurning() ||
        Now() - lastJunctionCheck < JunctionCheckInterval)
        return;

    const std::vector<Engine::Handle<Kelm::JunctionOption>> candidates = GatherJunctionCandidates();
    Engine::Handle<Kelm::JunctionOption> straightOn;
    int signature = 0;
    const GameSpline* riding = CurrentSpline().Get();
    for (const auto& candidate : candidates) {
        if (candidate->joinCp && riding != nullptr) {
            const Vector3 join = candidate->joinCp->ThreadSafePosition();
            const auto nearest = SplineMaker::GetClosestControlPointOnSpline(join, riding);
            // A branch that joins within 0.1 of a control point of the spline being ridden keeps
            // the rider on his present course. If several do, the last one wins.
            if (nearest && Vector3::Distance(nearest->ThreadSafePosition(), join) <= 0.1f)
                straightOn = candidate;
        }
        // GatherJunctionCandidates drops options without a breakCp, so it can be used unchecked
        // here.
        const Vector3 at = candidate->breakCp->ThreadSafePosition();
        // The floored coordinates of the break points add up to a cheap fingerprint of the
        // candidate set: a single break at (10.7, 0.2, -3.5) gives 10 + 0 - 4 = 6.
        signature += static_cast<int>(std::floor(at.x)) + static_cast<int>(std::floor(at.y)) +
                     static_cast<int>(std::floor(at.z));
    }
    // While the fingerprint holds, the selection is left alone instead of being made afresh at
    // each check. When the candidates run out it drops to 0, and the selection and turnOptions are
    // emptied.
    if (signature != lastJunctionChoicesSignature) {
        // Order of preference: straight on, then the first branch that joins the session's follow
        // spline, then simply the first candidate.
        Engine::Handle<Kelm::JunctionOption> chosen = straightOn;
        const GameSpline* follow = session ? session->followSpline.Get() : nullptr;
        for (std::size_t i = 0; !chosen && follow != nullptr && i < candidates.size(); ++i) {
            const auto& join = candidates[i]->joinCp;
            if (join && SplineMaker::GetPointOnSpline(join->ThreadSafePosition(), follow))
                chosen = candidates[i];
        }
        if (!chosen && !candidates.empty())
            chosen = candidates.front();
        SelectedJunctionOption = chosen;
        turnOptions = candidates;
        if (IsOwnRider()) {
            if (RideScreens* screens = RideScreens::Current())
                screens->ShowJunctionOptions(candidates);
        }
    }
    lastJunctionCheck = Now();
    lastJunctionChoicesSignature = signature;
}

std::vector<Engine::Handle<Kelm::JunctionOption>> RiderController::GatherJunctionCandidates()
    const {
    std::vector<Engine::Handle<Kelm::JunctionOption>> found;
    const World* w = world.Get();
    if (w == nullptr || !closestSpline || RouteNormal == 0.0f)
        return found;
    const Vector3 mousePosition = MouseControllerPosition();
    for (const auto& handle : w->junctionOptions) {
        const Kelm::JunctionOption* option = handle.Get();
        // An option belongs to one road and one riding direction; its normal has to equal
        // RouteNormal, which is 1 or -1 here.
        if (option == nullptr || !option->breakCp || option->spline() != closestSpline ||
            option->normal != RouteNormal)
            continue;
        const float breakTF = option->breakCp->TF();
        // Ahead means a higher TF when riding forward and a lower one when riding back.
        const bool ahead = RouteNormal > 0.0f ? closestRouteTF < breakTF : closestRouteTF > breakTF;
        if (!ahead || Vector3::Distance(mousePosition, option->breakCp->ThreadSafePosition()) >
                          World::JunctionDist)
            continue;
        // The distance along the road must also lie in the band from JunctionDistMin to
        // JunctionDist, both ends included, so a break that is already too near is not offered.
        const float along = option->GetDistanceFrom(closestRouteTF, RouteNormal);
        if (along >= World::JunctionDistMin && along <= World::JunctionDist)
            found.push_back(handle);
    }
    return found;
}

// Works in two stages: the look-ahead point reaching the break prepares the turn, and the rider's
// own place reaching it makes the turn. Until then the option stays selected and the next call
// tests it again.
void RiderController::TakeSelectedBranch() {
    const Engine::Handle<Kelm::JunctionOption> branch = SelectedJunctionOption;
    GameSpline* base = branch->breakCp ? branch->breakCp->Spline().Get() : nullptr;
    if (base == nullptr)
        return;
    const Vector3 at = MouseControllerPosition();
    const float here = SplineMaker::GetClosestTFOnSpline(at, *base);
    const float ahead =
        SplineMaker::GetClosestTFOnSpline(at + transform->Forward() * JunctionLookAhead, *base);
    if (BranchReached(*branch, ahead)) {
        const GameSpline* riding = CurrentSpline().Get();
        // A rider on a spline with neither tag is put on the base road before the turn, since the
        // break point lies on that road.
        if (!HasTag(riding, BaseRouteTag) && !HasTag(riding, JunctionSplineTag))
            RevertToNearestBaseRouteSpline();
        // Stamped as soon as the break is near, so that UpdateJunctionChoice does not swap the
        // selection in the last stretch.
        lastTurn = Now();
    }
    if (!BranchReached(*branch, here))
        return;
    // Online the turn goes through the RemotePlayer instead of being made here; the route state is
    // then refreshed by hand, which SetRoute does on the offline path.
    if (session && session->online) {
        const Player* p = player.Get();
        if (RemotePlayer* remote = p != nullptr ? p->remotePlayer.Get() : nullptr)
            remote->DoJunctionTurn(branch);
        UpdateCurrentControlPoint();
        UpdateRouteNormal();
    } else {
        DoJunctionTurn(branch);
    }
    SelectedJunctionOption = {};
    lastTurn = Now();
}

void RiderController::DoJunctionTurn(const Engine::Handle<Kelm::JunctionOption>& option) {
    const Kelm::JunctionOption* branch = option.Get();
    if (branch == nullptr || !branch->junctionSpline || !branch->joinCp ||
        !branch->joinCp->Spline()) {
        Engine::Log::Warning("Rider {} cannot take a junction branch without its splines",
                             gameObject->name);
        return;
    }
    const GameSpline* follow = session ? session->followSpline.Get() : nullptr;
    const bool joinOnFollowSpline =
        follow != nullptr &&
        SplineMaker::GetPointOnSpline(branch->joinCp->ThreadSafePosition(), follow);
    OnJunctionSpline = true;
    const Engine::Handle<GameSpline> junctionSpline = branch->junctionSpline;
    const float t = SplineMaker::GetClosestTFOnSpline(MouseControllerPosition(), *junctionSpline);
    // The tag has to be set before SetRoute, whose UpdateCurrentControlPoint reads it to decide
    // whether the rider is on a base road.
    junctionSpline->gameObject->tag = JunctionSplineTag;
    SetRoute(junctionSpline, MovementDirection::Forward, t);
    Engine::Log::Info("Going onto junction spline at TF {}", t);
    StartRoutine(FollowJunctionSpline(junctionSpline, branch->joinCp, branch->joinNormal,
                                      joinOnFollowSpline));
}

// The parameters are taken by value because the routine goes on over many frames after
// DoJunctionTurn has returned; references would dangle after the first co_await.
Engine::Routine RiderController::FollowJunctionSpline(Engine::Handle<GameSpline> junctionSpline,
                                                      std::shared_ptr<SplineControlPoint> joinCp,
                                                      float joinNormal, bool joinOnFollowSpline) {
    for (;;) {
        const Engine::SplineFollower* follower = MouseController();
        // Moved elsewhere meanwhile (reversed, skipped, put on another road): no join.
        if (follower == nullptr || CurrentSpline() != junctionSpline) {
            OnJunctionSpline = false;
            co_return;
        }
        // Junction splines are ridden forward, so TF 1 is the end where the join road begins.
        if (follower->TF() >= 1.0f)
            break;
        co_await Engine::NextFrame{};
    }
    const Engine::Handle<GameSpline> joinSpline = joinCp->Spline();
    Engine::Log::Info("We're there now, going onto join spline at join TF: {}", joinCp->TF());
    SetRoute(joinSpline, DirectionOf(joinNormal), joinCp->TF());
    co_await Engine::NextFrame{};
    // The follow spline is the route the player's own rider follows; a computer rider's turn
    // leaves it alone.
    if (!joinOnFollowSpline && session && IsOwnRider())
        session->followSpline = joinSpline;
    OnJunctionSpline = false;
}

// --- Moves onto another spline ---

void RiderController::SetRoute(Engine::Handle<GameSpline> newSpline, MovementDirection direction,
                               float position) {
    // For a rider that follows the server only the spline is passed on; direction and position are
    // not used.
    if (PowerSource().FollowsServer()) {
        const Player* p = player.Get();
        if (RemotePlayer* remote = p != nullptr ? p->remotePlayer.Get() : nullptr)
            remote->SetNewSpline(newSpline);
        return;
    }
    // Outside races the own rider's road is the ride's spline. A race keeps its course: the
    // own rider riding on past the finish must not take the other riders off it.
    if (IsOwnRider() && session->type != Kelm::SessionType::Racing)
        session->spline = newSpline;
    if (MouseController() == nullptr)
        SetupMouse(newSpline);
    Engine::SplineFollower& follower = *MouseController();
    follower.direction = direction;
    follower.SetSpline(newSpline, position);
    // The order matters: the route normal is worked out from the closest point and road that the
    // first call sets.
    UpdateCurrentControlPoint();
    UpdateRouteNormal();
}

void RiderController::RevertToNearestBaseRouteSpline() {
    if (PowerSource().FollowsServer())
        return;
    const Engine::Handle<GameSpline> road = closestSpline;
    Engine::Log::Info("Closest spline: {}", road ? road->gameObject->name : std::string("none"));
    if (!road)
        return;
    // With no known direction the rider stays on his spline rather than being sent off the wrong
    // way.
    const std::optional<MovementDirection> direction = RouteNormalMoveDirection();
    if (!direction)
        return;
    SetRoute(road, *direction, SplineMaker::GetClosestTFOnSpline(MouseControllerPosition(), *road));
}

void RiderController::ReverseDirection() {
    if (const GameSpline* riding = CurrentSpline().Get();
        riding != nullptr && riding->gameObject->name == RouteSplineName)
        RevertToNearestBaseRouteSpline();
    // Set after the possible move to the base road, so the session follows the road the rider is
    // really on.
    if (session)
        session->followSpline = CurrentSpline();
    if (Engine::SplineFollower* follower = MouseController())
        follower->ReverseDirection();
    // The selected branch was matched to the old direction, so it no longer applies once the rider
    // has turned round.
    SelectedJunctionOption = {};
    UpdateRouteNormal();
}

void RiderController::GoToPosition(float tf) {
    Engine::SplineFollower* follower = MouseController();
    if (follower == nullptr)
        return;
    follower->SetTF(tf);
    transform->SetPosition(follower->transform->Position());
    lastPosition = transform->Position();
    distanceRidden = follower->Distance();
    // Makes the time gap to the leader count as stale, as TimecheckFromFrontAvailable compares
    // this stamp with the clock.
    lastTimecheckUpdate = 0;
    const GameSpline* spline = CurrentSpline().Get();
    const float length = spline != nullptr ? spline->GetSpline().Length() : 0.0f;
    Engine::Log::Info("{} has skipped to {} km to go", gameObject->name,
                      (length - distanceRidden) / 1000.0f * World::WorldMeterFactor);
}
