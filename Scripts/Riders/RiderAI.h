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

// A rider's tactics component: carries out the commands a rider is given (the roll-outs of a
// race or training ride and the time-trial ramp roll-up here) and holds the race state other
// parts read. The per-frame tactical checks and the other commands' effects come later; their
// handlers only log.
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

    // The most w/kg the draft partner may pull with; the tactics lower it while a team-mate
    // rides in front.
    float maxAttractWpkg = 0.7f;
    float MaxAttractWpkg() const { return maxAttractWpkg; }

    // The roll-out command has arrived (a rolled-out rider has started, too); the rider
    // counts distance from then on.
    bool StartedRiding() const { return startedRiding || rolledOut; }
    void SetStartedRiding(bool value) { startedRiding = value; }

    // This rider does not attack yet, so it never has lately.
    bool HasAttackedVeryRecently() const { return false; }

    // Counts the gel only; the effort boost comes with the tactics.
    void TakeEnergyGel() { ++energyGelsTaken; }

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

    // The zone for the distance left, and going to it.
    float GetZoneForDist(float meters);
    void ZoneForDist(float meters);
    // Team roles at the roll-out; the leader and captain logic comes with the tactics.
    void OnRolledOut();
    // The rider is the team's road captain.
    bool AmCaptain() const;

    void Break();
    void Unbreak();

    // --- Commands ---
    // The command table the commands screen lists, in display order.
    static const std::vector<Commandable> Commands;
    static constexpr float ATTACK_ZONE = 6.4f;  // zone of an attack that names no zone

    // Least versions until the tactics land: the flags the commands set and read.
    bool followsMoves = true;        // the rider follows attacks
    bool matchingPower = false;      // the rider is following a move
    bool _stayingOutOfWind = false;  // told or chose to stay out of the wind
    bool Attacking = false;          // an attack routine is running
    bool Sprinting = false;
    double lastAttackStarted = 0;  // engine time the last attack or sprint started; 0 = none
    double lastGetInLineCorrection = 0;
    Engine::Handle<Player> leaderGC;    // the general-classification leader, if any
    Engine::Handle<Player> myCaptain;   // the team's captain in this race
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
    void OnCommandGetInLine();
    void OnCommandStayOutOfWind();
    void OnCommandAllowInWind();
    void OnCommandMakeCaptain();
    void OnCommandMakeDomestique();

    // Attacks at `zone` (ATTACK_ZONE when 0 or less, one above a higher target) for `secs`,
    // then settles one zone above the old target, at most 6.
    Engine::RoutineHandle DoAttack(float secs, float zone);
    // The team's captain: the GC leader when a team-mate, else the first road captain.
    void UpdateMyCaptain();
    // The rider's current bunch; none while the worker has not placed it.
    std::shared_ptr<const Kelm::Bunch> MyBunch() const;

protected:
    void Start() override;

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
    // A command whose effect is not carried out yet: logged only.
    template <RiderAICommand C>
    void OnCommandPending();
    template <std::size_t... I>
    static void ReflectPending(Engine::TypeBuilder<RiderAI>& t, std::index_sequence<I...>);

    // --- Commands ---
    static void ReflectCommands(Engine::TypeBuilder<RiderAI>& t);
    Engine::Routine DoAttackRoutine(float secs, float zone);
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
