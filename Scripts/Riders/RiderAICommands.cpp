/*
 * Turns a rider command into action. OnCommand drops repeats within a frame and starts
 * IssueCommand, a coroutine that waits for the rider's rollout and then sends a message named
 * after the command; ReflectCommands binds those names to the handlers. Handlers act through the
 * rider's engine, either at once by setting a zone or power, or by starting routines that run over
 * several frames. Role commands also refresh the captain that team-mates hold. The flags and
 * timestamps written here, such as followsMoves and lastCommandIssued, are read by the per-frame
 * checks.
 */
#include <algorithm>
#include <string>

#include "Scripts/Content/Rider.h"
#include "Scripts/Content/Team.h"
#include "Scripts/Core/GameRandom.h"
#include "Scripts/Riders/RiderAI.h"
#include "Scripts/Riders/RiderController.h"
#include "Scripts/Riders/RiderEngine.h"
#include "Scripts/World/Bunch.h"
#include "Scripts/World/Player.h"
#include "Scripts/World/Session.h"
#include "Scripts/World/SessionRacing.h"
#include "Scripts/World/World.h"

namespace {

double Now() {
    return Engine::Time::TimeSinceStart();
}

// Ceiling for the push zone in DoSetPaceFront, so that moving up never asks for more than zone 6.
constexpr float MaxSettleZone = 6.0f;
constexpr float SprintZone = 7.0f;
constexpr float SprintSeconds = 30.0f;
constexpr float DropBackZone = 1.5f;
constexpr float DropBackCheck = 5.0f;  // the course place is written once a second
constexpr float PaceFrontStep = 0.25f;
constexpr float PaceFrontLimit = 20.0f;
constexpr const char* AlreadyAtFront = "Player is already at the front. Ignoring.";

// Gives null for a dead handle as well as for a player without an engine, so callers need only one
// test.
RiderEngine* EngineOf(const Engine::Handle<Player>& p) {
    const Player* player = p.Get();
    return player == nullptr ? nullptr : player->gameObject->GetComponent<RiderEngine>().Get();
}

// False for a rider with no team or no rider data, so a role command is not offered where its
// handler would return without doing anything.
bool HasTeamAndRoleOtherThan(const RiderAI& ai, Kelm::TeamRole role) {
    const Player* p = ai.player.Get();
    return p != nullptr && p->team && p->rider && p->rider->role != role;
}

}  // namespace

// Built once during static initialisation by calling the lambda in place. The trailing predicates
// come in opposite pairs: when followsMoves is true, the one on Do Not Follow Moves holds and the
// one on Follow Moves does not.
const std::vector<Commandable> RiderAI::Commands = [] {
    using C = RiderAICommand;
    const Engine::Color yellow(1, 0.92156863f, 0.015686275f);
    const Engine::Color red(1, 0, 0);
    const Engine::Color blue(0, 0, 1);
    const Engine::Color magenta(1, 0, 1);
    const Engine::Color cyan(0, 1, 1);
    const Engine::Color green(0, 1, 0);
    return std::vector<Commandable>{
        {C::Attack5, "Attack 5s", yellow},
        {C::Attack10, "Attack 10s", "#FFA500"},
        {C::Attack20, "Attack 20s", red},
        {C::IncreasePace5, "Increase Pace 5%", "#ffd966"},
        {C::IncreasePace10, "Increase Pace 10%", "#e69138"},
        {C::IncreasePace20, "Increase Pace 20%", "#990000"},
        {C::DecreasePace5, "Decrease Pace 5%", "#F0FFFF"},
        {C::DecreasePace10, "Decrease Pace 10%", "#89CFF0"},
        {C::DecreasePace20, "Decrease Pace 20%", "#0096FF"},
        {C::SetPaceFront, "Set Pace Front", blue},
        {C::DropBack, "Drop Back", blue},
        {C::FollowMoves, "Follow Moves", magenta, false,
         [](const RiderAI& ai) { return !ai.followsMoves; }},
        {C::DontFollowMoves, "Do Not Follow Moves", magenta, false,
         [](const RiderAI& ai) { return ai.followsMoves; }},
        {C::StayOutOfWind, "Stay Out Of Wind", cyan, false,
         [](const RiderAI& ai) { return !ai._stayingOutOfWind; }},
        {C::AllowInWind, "Allow In Wind", cyan, false,
         [](const RiderAI& ai) { return ai._stayingOutOfWind; }},
        {C::GetInLine, "Get In Line", blue},
        {C::MakeCaptain, "Make Road Captain", "#990000", false,
         [](const RiderAI& ai) {
             return HasTeamAndRoleOtherThan(ai, Kelm::TeamRole::RoadCaptain);
         }},
        {C::MakeDomestique, "Make Domestique", "#3d85c6", false,
         [](const RiderAI& ai) { return HasTeamAndRoleOtherThan(ai, Kelm::TeamRole::Domestique); }},
        {C::Zone1, "Zone 1 Recovery", green},
        {C::Zone2, "Zone 2 Endurance", cyan},
        {C::Zone3, "Zone 3 Tempo", "#0099FF"},
        {C::Zone4, "Zone 4 FTP", yellow},
        {C::Zone5, "Zone 5 VO2Max", "#FFA500"},
        {C::Zone6, "Zone 6 FRC", "#FF5349"},
        {C::SprintFullGas, "Zone 7 Pmax Sprint", red},
    };
}();

// Registers one message per command. IssueCommand builds the same string from the same EnumName,
// so a command without a row in this table has no handler bound here.
void RiderAI::ReflectCommands(Engine::TypeBuilder<RiderAI>& t) {
    using C = RiderAICommand;
    const std::pair<C, void (RiderAI::*)()> handlers[] = {
        {C::Attack5, &RiderAI::OnCommandAttack5},
        {C::Attack10, &RiderAI::OnCommandAttack10},
        {C::Attack20, &RiderAI::OnCommandAttack20},
        {C::SprintFullGas, &RiderAI::OnCommandSprintFullGas},
        {C::SetPaceFront, &RiderAI::OnCommandSetPaceFront},
        {C::DropBack, &RiderAI::OnCommandDropBack},
        {C::FollowMoves, &RiderAI::OnCommandFollowMoves},
        {C::DontFollowMoves, &RiderAI::OnCommandDontFollowMoves},
        {C::IncreasePace5, &RiderAI::OnCommandIncreasePace5},
        {C::IncreasePace10, &RiderAI::OnCommandIncreasePace10},
        {C::IncreasePace20, &RiderAI::OnCommandIncreasePace20},
        {C::DecreasePace5, &RiderAI::OnCommandDecreasePace5},
        {C::DecreasePace10, &RiderAI::OnCommandDecreasePace10},
        {C::DecreasePace20, &RiderAI::OnCommandDecreasePace20},
        {C::Zone1, &RiderAI::OnCommandZone1},
        {C::Zone2, &RiderAI::OnCommandZone2},
        {C::Zone3, &RiderAI::OnCommandZone3},
        {C::Zone4, &RiderAI::OnCommandZone4},
        {C::Zone5, &RiderAI::OnCommandZone5},
        {C::Zone6, &RiderAI::OnCommandZone6},
        {C::GetInLine, &RiderAI::OnCommandGetInLine},
        {C::StayOutOfWind, &RiderAI::OnCommandStayOutOfWind},
        {C::AllowInWind, &RiderAI::OnCommandAllowInWind},
        {C::MakeCaptain, &RiderAI::OnCommandMakeCaptain},
        {C::MakeDomestique, &RiderAI::OnCommandMakeDomestique},
    };
    // Attack5, for example, becomes the message "OnCommandAttack5". The name is dereferenced
    // directly, so each command in the table must have an EnumName.
    for (const auto& [command, handler] : handlers)
        t.Message("OnCommand" + std::string(*EnumName(command)), handler);
}

// --- Issuing ---

void RiderAI::OnCommand(RiderAICommand command) {
    if (finished)
        return;
    // A double tap gives the same command twice in one frame; it is meant once.
    const auto value = static_cast<unsigned>(command);
    // Shifting a 32-bit one by 32 or more is undefined, so larger values skip the duplicate filter
    // and are issued each time.
    if (value < 32) {
        const std::int64_t frame = Engine::Time::FrameCount();
        // The mask belongs to a single frame. The first command of a new frame clears it, so the
        // same command can be given again one frame later.
        if (frame != issuedFrame) {
            issuedFrame = frame;
            issuedThisFrame = 0;
        }
        // One bit per command: value 3 gives mask 8, and a second command 3 in this frame finds
        // that bit set and is dropped.
        const std::uint32_t bit = 1u << value;
        if (issuedThisFrame & bit)
            return;
        issuedThisFrame |= bit;
    }
    StartRoutine(IssueCommand(command));
}

// Runs as a coroutine so that a command given before the start is held back until the rider has
// rolled out.
Engine::Routine RiderAI::IssueCommand(RiderAICommand command) {
    // The rollout commands must pass the wait below, as they would otherwise wait for the very
    // state they are meant to bring about.
    const bool rollout =
        command == RiderAICommand::RaceRollout || command == RiderAICommand::TrainingRollout;
    // Finishing also ends the wait, or the routine of a rider who never rolled out would stay
    // suspended.
    co_await Engine::WaitWhile{[this, rollout] { return !rolledOut && !rollout && !finished; }};
    // A rider that finished while the command waited no longer takes commands.
    if (finished)
        co_return;
    const std::optional<std::string> name = EnumName(command);
    if (!name) {
        Engine::Log::Warning("{}: no such command ({})", gameObject->name,
                             static_cast<int>(command));
        co_return;
    }
    gameObject->SendMessage("OnCommand" + *name);
    // CheckPacing reads this time and leaves the zone alone for 30 seconds during a workout block,
    // so that the command is not overwritten at once.
    lastCommandIssued = Now();
}

// Relies on leaderGC, which OnRolledOut fills in. If the leader is on this rider's team, the
// leader attacks and the team-mates ride to the front. Otherwise a captain outside a time trial
// eases slightly, for example from zone 4.25 to 4.15.
void RiderAI::OpenRace(bool timeTrial) {
    const Player* self = player.Get();
    const Player* leader = leaderGC.Get();
    if (self != nullptr && leader != nullptr && SameTeam(*self, *leader)) {
        OnCommand(leader == self ? RiderAICommand::Attack5 : RiderAICommand::SetPaceFront);
        return;
    }
    if (AmCaptain() && !timeTrial && sessionRacing) {
        if (RiderEngine* e = engine.Get())
            e->GoToZone(e->zoneTo - 0.1f);
    }
}

// --- Handlers ---

void RiderAI::OnCommandAttack5() {
    DoAttack(5, 0);
}
void RiderAI::OnCommandAttack10() {
    DoAttack(10, 0);
}
void RiderAI::OnCommandAttack20() {
    DoAttack(20, 0);
}

void RiderAI::OnCommandSprintFullGas() {
    followsMoves = false;
    // AttackRoutine stamps this only after it has waited a frame. Setting it here makes the checks
    // that run in between already see a recent attack.
    lastAttackStarted = Now();
    DoAttack(SprintSeconds, SprintZone);
}

void RiderAI::OnCommandSetPaceFront() {
    // Lines the rider up with the bunch first; the routine then only has to manage the effort.
    OnCommandGetInLine();
    StartRoutine(DoSetPaceFront());
}

void RiderAI::OnCommandDropBack() {
    // A drop-back still polling would later set its own settle zone on top of the new one, so it
    // is stopped first.
    if (cr_dropBack.Valid() && !cr_dropBack.IsDone())
        StopRoutine(cr_dropBack);
    cr_dropBack = StartRoutine(DoDropBack());
}

void RiderAI::OnCommandFollowMoves() {
    followsMoves = true;
}

void RiderAI::OnCommandDontFollowMoves() {
    followsMoves = false;
    // CheckFollowAttacks may have left this set. While it is true that check runs every frame, so
    // it is cleared along with the flag.
    matchingPower = false;
    if (RiderEngine* e = engine.Get())
        e->RemoveWPKGOverride();
}

// Works on the current target, so repeated commands compound: 4.0 W/kg raised by 10% is 4.4, and
// lowering that by 10% gives 3.96, not 4.0.
void RiderAI::ScalePace(float factor) {
    if (RiderEngine* e = engine.Get())
        e->SetWPKG(e->wpkgTo * factor);
}

void RiderAI::OnCommandIncreasePace5() {
    ScalePace(1.05f);
}
void RiderAI::OnCommandIncreasePace10() {
    ScalePace(1.1f);
}
void RiderAI::OnCommandIncreasePace20() {
    ScalePace(1.2f);
}
void RiderAI::OnCommandDecreasePace5() {
    ScalePace(0.95f);
}
void RiderAI::OnCommandDecreasePace10() {
    ScalePace(0.9f);
}
void RiderAI::OnCommandDecreasePace20() {
    ScalePace(0.8f);
}

void RiderAI::SetZone(float zone) {
    if (RiderEngine* e = engine.Get())
        e->GoToZone(zone);
}

void RiderAI::OnCommandZone1() {
    SetZone(DropBackZone);
}
void RiderAI::OnCommandZone2() {
    SetZone(2.25f);
}
void RiderAI::OnCommandZone3() {
    SetZone(3.25f);
}
void RiderAI::OnCommandZone4() {
    SetZone(4.25f);
}
void RiderAI::OnCommandZone5() {
    SetZone(5.25f);
}
// Unlike the lower zones this also stops the rider from following moves, so CheckFollowAttacks
// adds no boost on top of the effort.
void RiderAI::OnCommandZone6() {
    followsMoves = false;
    SetZone(6);
}

void RiderAI::OnCommandStayOutOfWind() {
    _stayingOutOfWind = true;
    OnCommandGetInLine();
}

void RiderAI::OnCommandAllowInWind() {
    _stayingOutOfWind = false;
}

// Keeps one road captain per team among the riders on the course by demoting the others before
// promoting this one.
void RiderAI::OnCommandMakeCaptain() {
    Player* self = player.Get();
    if (self == nullptr || !self->team || !self->rider)
        return;
    if (session) {
        // The loop can meet this rider too and demote it if it is already captain, so the
        // promotion has to come after the loop.
        for (const Engine::Handle<Player>& handle : session->PlayersOnCourse()) {
            const Player* other = handle.Get();
            if (other != nullptr && other->rider && SameTeam(*self, *other) &&
                other->rider->role == Kelm::TeamRole::RoadCaptain)
                other->rider->role = Kelm::TeamRole::Domestique;
        }
    }
    self->rider->role = Kelm::TeamRole::RoadCaptain;
    // Must follow the role changes, because each team-mate searches the roles again to find its
    // captain.
    UpdateTeamCaptains();
}

void RiderAI::OnCommandMakeDomestique() {
    Player* self = player.Get();
    if (self == nullptr || !self->team || !self->rider)
        return;
    self->rider->role = Kelm::TeamRole::Domestique;
    UpdateTeamCaptains();
}

// Expects a valid player, which both callers have checked. SameTeam also matches the rider itself,
// so it is normally refreshed inside the loop.
void RiderAI::UpdateTeamCaptains() {
    const Player* self = player.Get();
    bool selfDone = false;
    if (session) {
        for (const Engine::Handle<Player>& handle : session->PlayersOnCourse()) {
            const Player* other = handle.Get();
            if (other == nullptr || !SameTeam(*self, *other))
                continue;
            if (RiderAI* ai = other->riderAI.Get()) {
                ai->UpdateMyCaptain();
                selfDone |= ai == this;
            }
        }
    }
    // Covers a rider who is not on the course list, or who has no session at all.
    if (!selfDone)
        UpdateMyCaptain();
}

// --- Routines ---

void RiderAI::UpdateMyCaptain() {
    // Cleared first, so that a rider without a racing session or a team ends up with no captain
    // instead of an old one.
    myCaptain = {};
    const Player* self = player.Get();
    if (!sessionRacing || self == nullptr || !self->team)
        return;
    // A team-mate leading the general classification, or the rider itself when leading it, takes
    // precedence over the road captain role.
    if (const Player* leader = leaderGC.Get(); leader != nullptr && SameTeam(*self, *leader)) {
        myCaptain = leaderGC;
        return;
    }
    for (const Engine::Handle<Player>& handle : sessionRacing->players) {
        const Player* other = handle.Get();
        if (other != nullptr && other->rider && SameTeam(*self, *other) &&
            other->rider->role == Kelm::TeamRole::RoadCaptain) {
            myCaptain = handle;
            return;
        }
    }
}

Engine::Routine RiderAI::DoSetPaceFront() {
    const std::shared_ptr<const Kelm::Bunch> bunch = MyBunch();
    if (!bunch || bunch->players.empty())
        co_return;
    // Asked again on every pass of the loop below, so it fetches the bunch anew; the one held by
    // the routine may be out of date by then.
    const auto atFront = [this] {
        if (session)
            return session->IsPlayerFrontOfBunch(player);
        const std::shared_ptr<const Kelm::Bunch> b = MyBunch();
        return b && !b->players.empty() && b->players.front() == player;
    };
    if (bunch->players.front() == player || atFront()) {
        Engine::Log::Warning(AlreadyAtFront);
        co_return;
    }
    // The target is taken from the rider now in front. If that rider has no engine, this rider's
    // own zone is used instead.
    const RiderEngine* front = EngineOf(bunch->players.front());
    const float settleZone =
        front != nullptr ? front->zoneTo.load() : (engine ? engine->zoneTo.load() : 0.0f);
    // One zone above the front rider: 4 gives 5, while 5.5 is capped at 6.
    const float pushZone = std::min(settleZone + 1, MaxSettleZone);
    const double started = Now();
    // The time limit ends the effort after 20 seconds if the front is never reached.
    while (!atFront() && Now() - started < PaceFrontLimit) {
        // Set again on each step because CheckPacing may have chosen another zone in the meantime.
        SetZone(pushZone);
        co_await Engine::WaitForSeconds{PaceFrontStep};
    }
    // Settles just above the former front rider's zone, so 4 becomes 4.1, whether the front was
    // reached or time ran out.
    SetZone(settleZone + 0.1f);
}

Engine::Routine RiderAI::DoDropBack() {
    // A running AttackRoutine checks this flag each frame and ends without setting its settle
    // zone, which would undo the easing.
    Attacking = false;
    followsMoves = false;
    // Must be read before the zone is lowered below. From zone 4 the rider later resumes at 3.9.
    const float settleZone = (engine ? engine->zoneTo.load() : 0.0f) - 0.1f;
    SetZone(DropBackZone);
    const RiderController* c = rcontroller.Get();
    const int place = c != nullptr ? c->positionOnRoad.load() : 0;
    for (;;) {
        co_await Engine::WaitForSeconds{DropBackCheck};
        c = rcontroller.Get();
        if (c == nullptr)
            co_return;
        // Any change of place ends the easing, forwards or backwards: from place 12, both 11 and
        // 15 do.
        if (c->positionOnRoad.load() != place) {
            SetZone(settleZone);
            co_return;
        }
    }
}
