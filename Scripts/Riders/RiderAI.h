#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "Scripts/Riders/Commandable.h"
#include "Scripts/Riders/RiderAICommand.h"
#include "engine/Engine.h"

class Player;
class RiderController;
class RiderEngine;
class World;
namespace Kelm {
struct Bunch;
class Session;
class SessionRacing;
}  // namespace Kelm

// A rider's tactics component: carries out the commands a rider is given (the roll-outs, the
// time-trial ramp roll-up, the team and race commands), runs the per-frame tactical checks
// and holds the race state other parts read.
class RiderAI : public Engine::Component {
    TAVRIN_COMPONENT(RiderAI, Engine::Component)
public:
    static void Reflect(Engine::TypeBuilder<RiderAI>& t);

    // A rider on the start ramp that has not arrived this long after it was awaited is started
    // where it stands, so a time trial never waits for ever.
    static constexpr double ReadyToStartTimeout = 30.0;

    Engine::Handle<World> world;
    Engine::Handle<Player> player;
    Engine::Handle<RiderEngine> engine;
    Engine::Handle<RiderController> rcontroller;
    std::shared_ptr<Kelm::Session> session;
    std::shared_ptr<Kelm::SessionRacing> sessionRacing;

    // The rider has crossed the finish line; the session worker reads it.
    std::atomic<bool> finished{false};
    bool rolledOut = false;  // the roll-out is over and the rider races
    bool IsWinner = false;   // set by finish detection and the victory check
    // The rider may roll out: at once on the road, once on the start ramp in a time trial.
    bool ReadyToStart = false;
    bool DispatchedToRamp = false;  // the world sent the rider onto the time-trial ramp
    double StartTime = 0;           // engine time the rider started riding
    // The rider freewheels down a descent: it shows no cadence.
    bool NoPedalDescending = false;
    int energyGelsTaken = 0;
    double lastCommandIssued = 0;  // engine time of the last command carried out
    bool rollingUpRamp = false;    // the ramp roll-up has been started
    bool initialRollout = false;   // the full-gas phase right after the start

    // The roll-out command has arrived (a rolled-out rider has started, too); the rider
    // counts distance from then on.
    bool StartedRiding() const { return startedRiding || rolledOut; }
    void SetStartedRiding(bool value) { startedRiding = value; }

    // Issues a command: dropped for a finished rider; otherwise carried out (as the message
    // "OnCommand" + its name to the rider object) once the rider has rolled out, or at once
    // for the roll-outs.
    void OnCommand(RiderAICommand command);

    // The handlers of the two roll-outs.
    void OnCommandRaceRollout();
    void OnCommandTrainingRollout();

    // Rolls a time-trial rider from the tent up onto the start ramp; a second call is ignored.
    void RampRollup();

    // True once the rider may start. Awaited since `waitingSince`: past ReadyToStartTimeout a
    // rider still not there is logged and started where it stands.
    bool ReadyToStartOrTimedOut(double waitingSince);

    void Break();
    void Unbreak();

    // --- Tactics ---
    static constexpr float ATTACK_ZONE = 6.4f;

    float lastFinishCheck = 0, lastCheckFollowAttacks = 0, lastCheckAttack = 0,
          lastCheckPointSprint = 0;
    float finishCheckRate = 2;
    float lastPacingUpdate = 0, lastPositioningUpdate = 0, lastGetInLineCorrection = 0,
          lastAttackDone = 0, lastGel = 0, lastGelCheck = 0, lastLeaderBehindCheck = 0,
          lastTeamMateAttackingFrontCheck = 0, lastTeamMateInFrontBunchCheck = 0;
    float positioningUpdateRate = 0, pacingUpdateRate = 0;
    float metersFullGasSprint = 250;
    float metersLeadout = 1200;
    float doAttackPotentialRate = 60;
    float doAttackChance = 0.05f;  // percent per attack draw
    float _timeTime = 0;
    bool darezy = false;  // attacks once in the lead-out instead of riding it
    bool descending = false;
    float gradAngle = 0;
    float checkAttackRate = 1.5f;
    float checkDoAttackRate = 10;
    float checkFinishDistThreshold = 4000;
    float teamStaffScoreNormalized = 0;
    float lastAttackStarted = 0;
    float avoidDraftCoeff = 0;
    bool matchingPower = false;
    bool correctingPosition = false;
    bool _stayingOutOfWind = false;
    std::vector<float> wpkgMultipliers, wpkgLimiters;
    Engine::Handle<Player> leaderGC;
    Engine::Handle<Player> myCaptain;
    bool followsMoves = true;
    bool Attacking = false, Sprinting = false;
    bool LeaderBehindUs = false, TeamMateAttackingInFront = false, TeamMateInFrontBunch = false;
    float AttackChanceMultiplier = 1;
    bool AttackTripSwitch = false;  // set from outside: attack on the next frame

    bool InAttackState() const;
    bool SprintPointClose() const;
    bool KOMPointClose() const;
    // A road captain or the general-classification leader.
    bool AmCaptain() const;
    bool StayingOutOfWind() const;
    void SetStayingOutOfWind(bool value) { _stayingOutOfWind = value; }
    bool HasAttackedRecently() const;
    bool HasAttackedVeryRecently() const;
    // The most w/kg the draft partner may pull with: less while a team-mate rides ahead.
    float MaxAttractWpkg() const;

    // The zone for the distance left (the argument is not used), and going to it.
    float GetZoneForDist(float meters);
    void ZoneForDist(float meters);
    // Chooses the general-classification leader and the team captain at the roll-out.
    void OnRolledOut();
    // Rederives what the session and the rider's role decide: whether it may roll out at
    // once and whether it keeps out of the wind.
    void UpdateRidingState();
    // Whether an attack draw of r (0..100) starts an attack now: r within the chance, and
    // the last drawn attack longer ago than the least pause.
    bool AttackDrawGoes(float r) const;
    void CheckFinish();
    void TakeEnergyGel();
    // An attack of `secs` seconds at `zone` (ATTACK_ZONE when 0 or below).
    Engine::RoutineHandle DoAttack(float secs, float zone);
    void OnCommandGetInLine();
    void OnCommandGetInLineTeam();

    // --- Commands ---
    // The command table the commands screen lists, in display order.
    static const std::vector<Commandable> Commands;
    Engine::RoutineHandle cr_dropBack;  // the running drop-back routine

    void OnCommandAttack5();
    void OnCommandAttack10();
    void OnCommandAttack20();
    void OnCommandSprintFullGas();
    void OnCommandSetPaceFront();
    void OnCommandDropBack();
    void OnCommandFollowMoves();
    void OnCommandDontFollowMoves();
    void OnCommandIncreasePace5();
    void OnCommandIncreasePace10();
    void OnCommandIncreasePace20();
    void OnCommandDecreasePace5();
    void OnCommandDecreasePace10();
    void OnCommandDecreasePace20();
    void OnCommandZone1();
    void OnCommandZone2();
    void OnCommandZone3();
    void OnCommandZone4();
    void OnCommandZone5();
    void OnCommandZone6();
    void OnCommandStayOutOfWind();
    void OnCommandAllowInWind();
    void OnCommandMakeCaptain();
    void OnCommandMakeDomestique();

    // The team's captain: the GC leader when a team-mate, else the first road captain.
    void UpdateMyCaptain();
    // The rider's current bunch; none while the worker has not placed it.
    std::shared_ptr<const Kelm::Bunch> MyBunch() const;

protected:
    void Start() override;
    void Update() override;

private:
    // Links and the state the session decides; run when the component starts or when the
    // ramp roll-up comes first.
    void SetUp();
    Engine::Routine IssueCommand(RiderAICommand command);
    Engine::Routine DoRaceRollout();
    Engine::Routine DoRampRollup();
    // Ends a ramp roll-up that has not arrived: the rider stops rolling and is held there.
    void EndRampRollup();
    bool IsTimeTrial() const;

    // --- Tactics ---
    void SetUpTactics();
    void RunChecks();
    void CheckDescending();
    void CheckRealisticPower();
    void CheckFinishVictory();
    void CheckAttack();
    void CheckPointSprint();
    void CheckFollowAttacks();
    void CheckPacing();
    void CheckPositioning();
    void CheckAvoidDraft();
    void CheckGel();
    void CheckLeaderBehindUs();
    void CheckTeamMateAttackingInFront();
    void CheckTeamMateInFrontBunch();
    Engine::Routine AttackRoutine(float secs, float zone);
    bool IsCareerTeam() const;
    // Both riders ride for one team (a rider and itself included).
    static bool SameTeam(const Player& a, const Player& b);
    // Another rider of this rider's team.
    bool IsTeamMate(const Player& other) const;
    float DistanceToFinish() const;
    void GetInLine(bool teamOnly);
    bool gelClockStarted = false;  // the gel interval counts from the first gel check

    // --- Commands ---
    static void ReflectCommands(Engine::TypeBuilder<RiderAI>& t);
    // The first move once rolled out: the GC leader's team goes to the front behind a short
    // attack of its leader; elsewhere a road captain eases just below its target.
    void OpenRace(bool timeTrial);
    Engine::Routine DoSetPaceFront();
    Engine::Routine DoDropBack();
    void SetZone(float zone);
    void ScalePace(float factor);
    // Every rider on course of this rider's team redetermines its captain.
    void UpdateTeamCaptains();
    // Commands already carried out in the frame `issuedFrame`: a double tap applies once.
    std::int64_t issuedFrame = -1;
    std::uint32_t issuedThisFrame = 0;
    unsigned attackSerial = 0;  // which attack routine is the current one

    bool setUp = false;
    bool startedRiding = false;
    Engine::RoutineHandle rampRollup;
    float rampCadence = 0;
};
