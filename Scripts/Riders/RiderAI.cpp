/*
 * Takes a rider from standing still to racing and picks its effort. A race roll-out waits until
 * the rider is ready, rides neutrally to the start line on the road, goes full gas briefly, then
 * settles into the zone from GetZoneForDist and opens the race. In a time trial the ramp roll-up
 * runs as a second routine, and the two meet through ReadyToStart. A timeout ends that wait if the
 * rider does not arrive. Both routines span many frames, so they fetch the controller and engine
 * again after waiting.
 */
#include "Scripts/Riders/RiderAI.h"

#include <string>

#include "Scripts/Content/Curves.h"
#include "Scripts/Content/Race.h"
#include "Scripts/Content/Rider.h"
#include "Scripts/Content/Route.h"
#include "Scripts/Content/Tuner.h"
#include "Scripts/Core/GameRandom.h"
#include "Scripts/Riders/RiderController.h"
#include "Scripts/Riders/RiderEngine.h"
#include "Scripts/Routes/GameSpline.h"
#include "Scripts/Routes/SplineMaker.h"
#include "Scripts/World/Player.h"
#include "Scripts/World/RideScreens.h"
#include "Scripts/World/World.h"
#include "engine/Spline/SplineFollower.h"

namespace {

double Now() {
    return Engine::Time::TimeSinceStart();
}

constexpr float RolloutWpkg = 3.0f;    // the neutral ride to the start line
constexpr float FullGasZone = 6.0f;    // right after the start
constexpr float RampInjectedWpkg = 2;  // rolling from the tent onto the ramp
constexpr float RampCadence = 40;
constexpr const char* RampSpawnPoint = "StartRampSpawn";

}  // namespace

void RiderAI::Reflect(Engine::TypeBuilder<RiderAI>& t) {
    t.Message("OnCommand", &RiderAI::OnCommand)
        .Message("OnCommandRaceRollout", &RiderAI::OnCommandRaceRollout)
        .Message("OnCommandTrainingRollout", &RiderAI::OnCommandTrainingRollout);
    ReflectCommands(t);
}

void RiderAI::Start() {
    SetUp();
}

void RiderAI::SetUp() {
    if (setUp)
        return;
    // Start, the roll-outs and the ramp roll-up each call this, and the first to come does the
    // work, so none depends on Start having run.
    setUp = true;
    player = GetComponent<Player>();
    engine = GetComponent<RiderEngine>();
    rcontroller = GetComponent<RiderController>();
    if (World* w = World::Instance())
        world = w->SelfAs<World>();
    session = world ? world->session : nullptr;
    sessionRacing = std::dynamic_pointer_cast<Kelm::SessionRacing>(session);
    SetUpTactics();
    UpdateRidingState();
}

void RiderAI::UpdateRidingState() {
    // Off the road this stays false until the ramp roll-up ends or the timeout passes.
    ReadyToStart = session && session->discipline == Kelm::Discipline::Road;
    _stayingOutOfWind = AmCaptain();
}

bool RiderAI::IsTimeTrial() const {
    return session && session->discipline == Kelm::Discipline::TimeTrial;
}

// --- Commands ---

void RiderAI::OnCommandRaceRollout() {
    // A second roll-out would restart the clock of a rider already on its way.
    if (startedRiding || rolledOut)
        return;
    SetUp();
    if (RideScreens* screens = RideScreens::Current())
        screens->AddRider(player);
    // Set before the routine starts, so a second command during its waits is refused; rolledOut
    // only turns true near its end.
    startedRiding = true;
    StartRoutine(DoRaceRollout());
}

void RiderAI::OnCommandTrainingRollout() {
    SetUp();
    if (RideScreens* screens = RideScreens::Current())
        screens->AddRider(player);
    startedRiding = true;
    rolledOut = true;
    StartTime = Now();
    Unbreak();
}

Engine::Routine RiderAI::DoRaceRollout() {
    const double since = Now();
    co_await Engine::WaitUntil{[this, since] { return ReadyToStartOrTimedOut(since); }};
    // Taken before the random pause, so up to a second of standing still counts as riding time.
    // The pause keeps riders from all moving off in the same frame.
    StartTime = Now();
    co_await Engine::WaitForSeconds{GameRandom::Range(0.0f, 1.0f)};
    Unbreak();
    const bool timeTrial = IsTimeTrial();
    if (!timeTrial) {
        if (RiderEngine* e = engine.Get())
            e->SetWPKG(RolloutWpkg);
        // Holds the neutral pace until the line is reached. A vanished controller ends the wait
        // too, or the routine would hang.
        co_await Engine::WaitUntil{[this] {
            const RiderController* c = rcontroller.Get();
            return c == nullptr || c->DistanceFromStartLine() <= 0.0f;
        }};
    }
    if (RiderEngine* e = engine.Get())
        e->GoToZone(FullGasZone);
    initialRollout = true;
    co_await Engine::WaitForSeconds{timeTrial ? 7.0f : 1.0f};
    initialRollout = false;
    if (session) {
        float meters = 0;
        if (sessionRacing && sessionRacing->race)
            meters = sessionRacing->race->LengthKm() * 1000.0f;
        else if (session->route)
            meters = session->route->LengthKm() * 1000.0f;
        ZoneForDist(meters);
    }
    rolledOut = true;
    OnRolledOut();
    OpenRace(timeTrial);
    if (RiderController* c = rcontroller.Get()) {
        c->avoidanceEnabled = true;
        c->raycastVerticalPosition = false;
    }
}

// --- The time-trial ramp ---

void RiderAI::RampRollup() {
    SetUp();
    if (rollingUpRamp)
        return;
    rollingUpRamp = true;
    rampRollup = StartRoutine(DoRampRollup());
}

Engine::Routine RiderAI::DoRampRollup() {
    co_await Engine::WaitUntil{[this] {
        if (!rcontroller)
            rcontroller = GetComponent<RiderController>();
        return rcontroller.Alive();
    }};
    RiderController* c = rcontroller.Get();
    c->breakingForce = 0;
    c->InjectedWPKG = RampInjectedWpkg;
    // Kept so that EndRampRollup can put back the cadence replaced for the ramp.
    rampCadence = c->cadence;
    c->cadence = RampCadence;
    const Engine::GameObject* line = session ? session->startLine.Get() : nullptr;
    const Engine::Transform* spawn = line ? line->transform.Find(RampSpawnPoint) : nullptr;
    if (spawn == nullptr) {
        Engine::Log::Warning("{}: the start ramp has no {} point; the rider starts where it stands",
                             gameObject->name, RampSpawnPoint);
        // With no point to roll to, the rider is braked on the spot and declared ready, so the
        // roll-out need not wait for the timeout.
        EndRampRollup();
        ReadyToStart = true;
        co_return;
    }
    const Engine::Vector3 forward = line->transform.Forward();
    const Engine::Vector3 target = spawn->Position() + transform->Rotation() * c->roadOffset;
    // Measures only along the line's forward direction: 2 m short and 1 m to the side gives 2, so
    // it rolls on; 0.1 m past gives -0.1 and it stops. A sideways offset cannot keep it rolling.
    co_await Engine::WaitWhile{[this, target, forward] {
        return Engine::Vector3::Dot(target - transform->Position(), forward) > 0.0f;
    }};
    c = rcontroller.Get();
    if (c == nullptr)
        co_return;
    // Brings the spline position into line with the target, stops the follower, then places the
    // rider exactly, taking back any overshoot of the last frame.
    if (GameSpline* spline = session->spline.Get())
        c->SetMouseTF(SplineMaker::GetClosestTFOnSpline(target, *spline));
    if (Engine::SplineFollower* follower = c->MouseController())
        follower->speed = 0;
    transform->SetPosition(target);
    EndRampRollup();
    ReadyToStart = true;
}

void RiderAI::EndRampRollup() {
    RiderController* c = rcontroller.Get();
    if (c == nullptr)
        return;
    // The brake holds the rider until the roll-out calls Unbreak.
    Break();
    c->InjectedWPKG = 0;
    c->cadence = rampCadence;
}

bool RiderAI::ReadyToStartOrTimedOut(double waitingSince) {
    if (ReadyToStart)
        return true;
    if (Now() - waitingSince <= ReadyToStartTimeout)
        return false;
    Engine::Log::Warning(
        "{} was not ready to start {} s after it was due; it starts where it "
        "stands",
        gameObject->name, ReadyToStartTimeout);
    // A roll-up still running must be stopped, or it could later set the rider back on the ramp
    // and brake it after its start.
    if (rampRollup.Valid() && !rampRollup.IsDone()) {
        StopRoutine(rampRollup);
        EndRampRollup();
    }
    ReadyToStart = true;
    return true;
}

// --- Effort ---

float RiderAI::GetZoneForDist(float /*meters*/) {
    const bool timeTrial = IsTimeTrial();
    const float base = timeTrial ? 6.5f : (session ? session->intensityCoeff : 1.0f) * 5.8f;
    const RiderController* c = rcontroller.Get();
    const Kelm::Curves* curves = Kelm::Curves::Instance();
    const float courseDelta = c != nullptr ? c->CourseDelta() : 0.0f;
    const float curve = curves == nullptr ? 1.0f
                                          : (timeTrial ? curves->distanceToGoEffortCurveTT
                                                       : curves->distanceToGoEffortCurve)
                                                .Evaluate(courseDelta);
    const std::shared_ptr<const Kelm::Tuner> tuner = Kelm::Tuner::Instance();
    const float mult = tuner ? tuner->zoneForDistMaxZoneMult : 1.0f;
    const RiderEngine* e = engine.Get();
    const float tank = e != nullptr ? e->tank.load() : 1.0f;
    // The tank shifts the zone slightly: in a time trial with curve and mult at 1, a tank of 1
    // gives 6.5 * 0.95 = 6.175 and an empty one 6.5 * 0.9 = 5.85.
    const float zone = base * mult * curve * (0.9f + 0.05f * tank);
    // The limit is in w/kg, drawn anew between 6.1 and 7.1 on each call. A zone above it for this
    // rider is replaced by the zone matching the limit.
    const float cap = 7.0f + GameRandom::Range(-0.9f, 0.1f);
    const Player* p = player.Get();
    if (p != nullptr && p->rider && p->rider->ZoneToWPKG(zone) > cap)
        return p->rider->WPKGToZone(cap);
    return zone;
}

void RiderAI::ZoneForDist(float meters) {
    const float zone = GetZoneForDist(meters);
    if (RiderEngine* e = engine.Get())
        e->GoToZone(zone);
}

void RiderAI::Break() {
    if (RiderController* c = rcontroller.Get())
        c->breakingForce = 1;
}

void RiderAI::Unbreak() {
    if (RiderController* c = rcontroller.Get())
        c->breakingForce = 0;
}

TAVRIN_REGISTER_COMPONENT(RiderAI);
