/*
 * Each frame this carries a rider past the end of its road and scores the lines it crosses. Update
 * refreshes the session and the rider record, then runs the finish, sprint, mountain and panel
 * steps, which rely on its check that a session and a follower exist. In offline sessions,
 * reaching a road's end moves the rider onto another road and, in a race, runs Finish once. Finish
 * and the panel step meet through the AI's finished flag and the session's active player, so the
 * finish step has to come first.
 */
#include "Scripts/World/RiderAchieve.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "Scripts/Presentation/CameraManager.h"
#include "Scripts/Riders/RiderAI.h"
#include "Scripts/Riders/RiderController.h"
#include "Scripts/Riders/RiderEngine.h"
#include "Scripts/Routes/GameSpline.h"
#include "Scripts/Routes/JunctionOption.h"
#include "Scripts/Routes/SplineControlPoint.h"
#include "Scripts/Routes/SplineMaker.h"
#include "Scripts/World/MenuScreens.h"
#include "Scripts/World/Player.h"
#include "Scripts/World/RideScreens.h"
#include "Scripts/World/SessionRacing.h"
#include "Scripts/World/World.h"
#include "engine/Spline/SplineFollower.h"

TAVRIN_REGISTER_COMPONENT(RiderAchieve);

namespace {

using Engine::MovementDirection;

double Now() {
    return Engine::Time::TimeSinceStart();
}

// Where a rider joins a spline: near its start, near its end, or in between.
struct Join {
    float tf = 0;
    bool atStart = false;
    bool atEnd = false;
};

// The margin is one length unit expressed as TF: on a spline 200 long eps is 0.005, so a TF of
// 0.996 counts as the end. On a spline of two units or less both flags can be true at once.
Join JoinAt(float tf, const GameSpline& spline) {
    const float eps = 1.0f / spline.GetSpline().Length();
    return {tf, tf <= eps, tf >= 1.0f - eps};
}

Join NearestJoin(const Engine::Vector3& at, GameSpline& spline) {
    return JoinAt(SplineMaker::GetClosestTFOnSpline(at, spline), spline);
}

// A null control point becomes an empty handle, so callers have just one kind of "no road" to test
// for.
Engine::Handle<GameSpline> SplineOf(const std::shared_ptr<SplineControlPoint>& cp) {
    return cp ? cp->Spline() : Engine::Handle<GameSpline>();
}

// The searches raise an error when no road qualifies; here that only means "none yet", and the
// rider waits at its end until a later frame finds one.
template <typename Search>
std::shared_ptr<SplineControlPoint> NearestOrNone(Search search) {
    // Only the not-found error is turned into null; any other exception still reaches the caller.
    try {
        return search();
    } catch (const SplineMaker::NotFoundError&) {
        return nullptr;
    }
}

Engine::Handle<GameSpline> NearestRoadExcept(const Engine::Vector3& at, const GameSpline* except) {
    return SplineOf(NearestOrNone([&] { return SplineMaker::GetClosestControlPoint(at, except); }));
}

}  // namespace

bool RiderAchieve::AtEndOfSpline(float tf, float length, MovementDirection direction) {
    // Written as a negated comparison so that a NaN length is refused along with zero and negative
    // ones, before the division below.
    if (!(length > 0.0f))
        return false;
    // One length unit as TF. With a length of 500 a forward rider is at the end from 0.998 on, and
    // a backward one from 0.002 down.
    const float eps = 1.0f / length;
    return direction == MovementDirection::Forward ? tf >= 1.0f - eps : tf <= eps;
}

void RiderAchieve::Start() {
    player = GetComponent<Player>();
    rcontroller = GetComponent<RiderController>();
    riderAI = GetComponent<RiderAI>();
    engine = GetComponent<RiderEngine>();
    if (const Player* p = player.Get())
        rider = p->rider;
    // Without the menu screens or the panel these handles stay empty, and the code that uses them
    // tests for that.
    if (MenuScreens* global = MenuScreens::Main()) {
        ui = global->SelfAs<MenuScreens>();
        if (Engine::Transform* panel = global->gameObject->transform.Find(MiniClassPath))
            miniClassCg = panel->gameObject->GetComponent<Engine::CanvasGroup>();
    }
}

void RiderAchieve::Update() {
    const World* world = World::Instance();
    session = world != nullptr ? world->session : nullptr;
    const RiderController* controller = rcontroller.Get();
    // The steps below use session without testing it, and DistanceToLine dereferences the
    // follower, so both must be known to exist here.
    if (!session || controller == nullptr || controller->MouseController() == nullptr)
        return;
    // The record may be bound after the first frame (a rider rebound for the podium).
    if (const Player* p = player.Get())
        rider = p->rider;
    UpdateFinish();
    UpdateSprint();
    UpdateKOM();
    UpdatePointsLine();
}

// --- The finish ---

void RiderAchieve::UpdateFinish() {
    RiderController* controller = rcontroller.Get();
    // In an online session this component neither moves the rider to another road nor finishes it.
    if (session->online || controller == nullptr)
        return;
    const Engine::SplineFollower* follower = controller->MouseController();
    const GameSpline* current = controller->CurrentSpline().Get();
    if (follower == nullptr || current == nullptr)
        return;
    if (!AtEndOfSpline(follower->TF(), current->GetSpline().Length(), follower->direction))
        return;
    // The end of a junction spline is not the end of the ride, so it triggers neither a
    // continuation nor a finish.
    if (controller->OnJunctionSpline)
        return;
    // Finishing does not depend on a road being found: a racing rider at a dead end finishes in
    // this frame and keeps looking for a road in later ones. Once finishedSession is set, further
    // road ends only lead to a continuation.
    ContinueOntoSpline();
    if (session->type == Kelm::SessionType::Racing && !controller->finishedSession)
        Finish();
}

void RiderAchieve::ContinueOntoSpline() {
    RiderController& controller = *rcontroller;
    const Engine::Vector3 at = controller.MouseControllerPosition();
    Engine::Handle<GameSpline> candidate = controller.closestSpline;
    // The slow search scans every road; a rider stuck at a dead end repeats it only as often
    // as it may continue.
    if (!candidate && Now() - lastSlowSearch > ContinuationInterval) {
        // Stamped before the search, so a search that finds nothing also has to wait out the
        // interval.
        lastSlowSearch = Now();
        const World* world = World::Instance();
        Engine::Log::Info(
            "Could not find nearest route spline for finish continuation. Route splines list: {}",
            world != nullptr ? world->RouteSplines()->size() : 0);
        Engine::Log::Info("Attempting to find continuation spline slow way");
        SplineMaker::SplineList roads;
        for (const auto& object :
             Engine::Runtime::Current().FindObjectsWithTag(RiderController::BaseRouteTag)) {
            if (auto road = object->GetComponent<GameSpline>())
                roads.push_back(road);
        }
        if (auto cp = NearestOrNone(
                [&] { return SplineMaker::GetClosestControlPointFromSplines(at, roads); })) {
            // Kept on the controller, so later frames can start from this road without repeating
            // the scan.
            controller.closestCp = cp;
            controller.closestSpline = cp->Spline();
            candidate = controller.closestSpline;
        }
    }
    // A junction option already selected takes precedence over this choice. The interval runs from
    // the last actual move, so an attempt that found no road does not delay the next one.
    const Engine::Handle<GameSpline> current = controller.CurrentSpline();
    if (controller.SelectedJunctionOption || Now() - lastEndSplineUpdated <= ContinuationInterval ||
        !current || !candidate)
        return;

    bool wrap = false;
    // The closest road may be the one just ridden to its end. A closed one is ridden round again;
    // an open one is left out of a new search.
    if (candidate == current) {
        if (current->GetSpline().Closed())
            wrap = true;
        else
            candidate = NearestRoadExcept(at, current.Get());
    }
    if (!candidate)
        return;  // no road here yet: tried again on a later frame
    Join join = NearestJoin(at, *candidate);
    if (wrap) {
        // Both ends of a loop lie on one spot, so the nearest point may name either end: the
        // end the rider reached tells which way round it goes on.
        const bool forward = controller.MouseController()->direction == MovementDirection::Forward;
        // A forward rider reaching TF 0.999 of a loop rejoins at 0, which counts as the start and
        // so keeps it going forward; a backward rider rejoins at 1 and keeps going backward.
        join = JoinAt(forward ? 0.0f : 1.0f, *candidate);
    }
    // A rider joining at an end rides away from it. The start is tested first, so it wins on a
    // very short road where both flags hold. In between, a route normal of zero or less means
    // backward.
    const auto directionFor = [&](const Join& j) {
        if (j.atStart)
            return MovementDirection::Forward;
        if (j.atEnd)
            return MovementDirection::Backward;
        return controller.CalculateRouteNormal() > 0.0f ? MovementDirection::Forward
                                                        : MovementDirection::Backward;
    };
    MovementDirection direction = directionFor(join);
    controller.SetRoute(candidate, direction, join.tf);

    // Joined at the end it would ride towards: it would stop at once, so try another road.
    if ((direction == MovementDirection::Forward && join.atEnd) ||
        (direction == MovementDirection::Backward && join.atStart)) {
        // Since directionFor turns away from a joined end, this concerns roads so short that both
        // flags hold: at length 1.5 eps is about 0.67, so TF 0.5 is both start and end. If no
        // other road is found, the route set above stays.
        const Engine::Handle<GameSpline> other = NearestRoadExcept(at, candidate.Get());
        if (other) {
            join = NearestJoin(at, *other);
            direction = directionFor(join);
            controller.SetRoute(other, direction, join.tf);
        }
    }
    lastEndSplineUpdated = Now();
}

void RiderAchieve::Finish() {
    RiderController& controller = *rcontroller;
    if (RideScreens* screens = RideScreens::Current())
        screens->RemoveRider(player);
    RiderAI* ai = riderAI.Get();
    if (ai != nullptr)
        ai->finished = true;
    controller.TimeElapsedFinished = controller.TimeElapsed();
    CameraManager* cameras = CameraManager::Instance();
    // The camera is switched and the active player cleared only if this rider was being watched;
    // UpdatePointsLine then finds nobody watched and hides the panel.
    if (session->ActivePlayer() == player) {
        if (cameras != nullptr)
            cameras->SetCamera(FinishCameraName);
        session->SetActivePlayer({});
    }
    // Read before the Classify call below, so the rider's own result cannot count against it: an
    // empty list means nobody was classified earlier.
    if (ai != nullptr && session->discipline == Kelm::Discipline::Road)
        ai->IsWinner = session->results.empty();
    session->Classify(player, 0, true, false);
    // The rider stays on the road after the line but eases off: its effort goes to zone 2 and its
    // cadence is halved, for example from 90 to 45.
    if (RiderEngine* physiology = engine.Get())
        physiology->GoToZone(2, true);
    controller.cadence *= 0.5f;

    // With no camera manager the view counts as not being on a player camera, so the team car
    // still gets to see its winner.
    const bool winnerSeenFromTheCar = ai != nullptr && ai->IsWinner &&
                                      session->PlayingAsTeamCar() &&
                                      (cameras == nullptr || !cameras->OnPlayerCamera());
    if (session->myPlayer == player || winnerSeenFromTheCar || session->EveryoneFinished()) {
        StartRoutine(ShowClassificationAfter(ClassificationDelay));
        if (cameras != nullptr)
            cameras->TVMode = true;
    }
    // The session is handed over because Update may replace the member during the delay; the
    // routine's own shared pointer keeps the old one alive and removes the rider from that one.
    StartRoutine(RemoveAfter(RemovalDelay, session));
    if (RideScreens* screens = RideScreens::Current())
        screens->ShowClassificationButton();
    controller.finishedSession = true;
}

Engine::Routine RiderAchieve::ShowClassificationAfter(float seconds) {
    co_await Engine::WaitForSeconds{seconds};
    // Looked up again after the wait, since the screens may have gone in the meantime.
    if (MenuScreens* global = ui.Get())
        global->ShowMenu(ClassificationMenu);
}

Engine::Routine RiderAchieve::RemoveAfter(float seconds,
                                          std::shared_ptr<Kelm::Session> finishedIn) {
    co_await Engine::WaitForSeconds{seconds};
    finishedIn->RemovePlayer(player);
}

// --- The sprint and mountain lines ---

bool RiderAchieve::PassLine(const std::shared_ptr<SplineControlPoint>& line, bool passed,
                            bool sprint) {
    auto* racing = dynamic_cast<Kelm::SessionRacing*>(session.get());
    const RiderController* controller = rcontroller.Get();
    // Once true the flag is returned unchanged, so a line is scored a single time per rider. A
    // missing line or a session of another class leaves it as it was.
    if (passed || racing == nullptr || !line || controller == nullptr)
        return passed;
    const Engine::SplineFollower* follower = controller->MouseController();
    // A line's TF only means something on the spline it lies on.
    if (follower == nullptr || controller->CurrentSpline() != line->Spline() ||
        follower->TF() < line->TF())
        return false;
    racing->ClassifyPoints(
        player, sprint ? Kelm::MiniClassificationType::Sprint : Kelm::MiniClassificationType::KOM);
    return true;
}

void RiderAchieve::UpdateSprint() {
    if (session->type == Kelm::SessionType::Racing)
        sprintPassed = PassLine(session->sprintLineCp, sprintPassed, true);
}

void RiderAchieve::UpdateKOM() {
    if (session->type == Kelm::SessionType::Racing)
        komPassed = PassLine(session->komLineCp, komPassed, false);
}

// --- The points panel ---

float RiderAchieve::DistanceToLine(const std::shared_ptr<SplineControlPoint>& line) const {
    const GameSpline* spline = line ? line->Spline().Get() : nullptr;
    if (spline == nullptr)
        return NoLineDistance;
    const Engine::Spline& curve = spline->GetSpline();
    const float tf = rcontroller->MouseController()->TF();
    const float ridden = std::clamp(curve.TFToDistance(tf), 0.0f, curve.Length());
    // Positive while the line is ahead and negative once it is behind: for a line at 800, a rider
    // at 750 gets 50 and one at 820 gets -20.
    return line->Distance() - ridden;
}

void RiderAchieve::UpdatePointsLine() {
    Engine::CanvasGroup* panel = miniClassCg.Get();
    const Engine::Handle<Player> watched = session->ActivePlayer();
    const bool watchingThis = watched && watched == player;
    const auto show = [&](bool visible) {
        if (panel != nullptr)
            MenuScreens::ToggleCanvasGroup(*panel, visible, 0);
    };
    if (session->type != Kelm::SessionType::Racing) {
        if (watchingThis)
            show(false);
        return;
    }
    distanceToSprintPoint = DistanceToLine(session->sprintLineCp);
    distanceToKOMPoint = DistanceToLine(session->komLineCp);
    const bool kom = std::fabs(distanceToKOMPoint) < std::fabs(distanceToSprintPoint);
    const float c = kom ? distanceToKOMPoint : distanceToSprintPoint;
    const RiderAI* ai = riderAI.Get();
    const bool wanted = PanelBehind < c && c < PanelAhead && (ai == nullptr || !ai->finished);
    if (wanted && watchingThis) {
        if (RideScreens* screens = RideScreens::Current())
            screens->ShowPointAhead(
                kom ? Kelm::MiniClassificationType::KOM : Kelm::MiniClassificationType::Sprint, c);
        if (panel != nullptr) {
            if (auto image = panel->gameObject->GetComponent<Engine::Image>())
                image->SetEnabled(false);
        }
    }
    // Riders share one panel, so only the watched rider's component decides whether it shows. The
    // others leave it alone unless nobody is watched, when they hide it.
    if (watchingThis)
        show(wanted);
    else if (!watched)
        show(false);
}
