/*
 * Holds the parts of a rider's tactics that depend on the team, the course and the finish.
 * OnRolledOut settles leader, roles and captain; timed checks then keep flags about where captain
 * and team-mates ride, which the pacing and wind rules read. Sprint points and the finish lead to
 * attacks through DoAttack, whose routine raises the zone for a while and then settles. Attacking,
 * Sprinting and attackSerial tie the attacks together, so that a newer one replaces the one
 * running. GetInLine moves a rider onto the average line of the others.
 */
#include <algorithm>
#include <memory>

#include "Scripts/Content/Race.h"
#include "Scripts/Content/RaceStage.h"
#include "Scripts/Content/Rider.h"
#include "Scripts/Content/Team.h"
#include "Scripts/Core/GameRandom.h"
#include "Scripts/Riders/RiderAI.h"
#include "Scripts/Riders/RiderController.h"
#include "Scripts/Riders/RiderEngine.h"
#include "Scripts/World/Bunch.h"
#include "Scripts/World/Player.h"
#include "Scripts/World/RiderAchieve.h"
#include "Scripts/World/Session.h"
#include "Scripts/World/SessionRacing.h"
#include "Scripts/World/World.h"

namespace {

float Now() {
    return static_cast<float>(Engine::Time::TimeSinceStart());
}

}  // namespace

// --- Team roles ---

void RiderAI::OnRolledOut() {
    Player* p = player.Get();
    if (p == nullptr || !session)
        return;
    // The order here matters: the leader is found first, the roles follow from the leader, and
    // UpdateMyCaptain reads both.
    leaderGC = {};
    if (sessionRacing && sessionRacing->race) {
        const Kelm::RaceStage* stage = sessionRacing->race->ToStage();
        const std::shared_ptr<Kelm::Rider> leader = stage != nullptr ? stage->LeaderGC() : nullptr;
        if (leader) {
            for (const Engine::Handle<Player>& other : session->players)
                if (other && other->rider && other->rider->id == leader->id) {
                    leaderGC = other;
                    break;
                }
        }
        // The leader becomes road captain. Of the team-mates only free riders turn into
        // domestiques, so a role given on purpose is kept.
        if (leaderGC && p->rider) {
            if (leaderGC.Get() == p)
                p->rider->role = Kelm::TeamRole::RoadCaptain;
            else if (p->team && IsTeamMate(*leaderGC) &&
                     p->rider->role == Kelm::TeamRole::FreeRider)
                p->rider->role = Kelm::TeamRole::Domestique;
        }
    }
    UpdateMyCaptain();
    UpdateRidingState();
}

// --- Team checks ---

void RiderAI::CheckLeaderBehindUs() {
    if (_timeTime - lastLeaderBehindCheck < 1.0f)
        return;
    // A captain, or a rider without one, has nobody to wait for. The timer is not touched here, so
    // a newly named captain is looked for on the next frame.
    if (!myCaptain || myCaptain.Get() == player.Get()) {
        LeaderBehindUs = false;
        return;
    }
    lastLeaderBehindCheck = _timeTime;
    LeaderBehindUs = false;
    const auto bunches = session->Bunches();
    if (!bunches)
        return;
    const std::shared_ptr<const Kelm::Bunch> mine = MyBunch();
    int captainIndex = -1, myIndex = -1;
    for (int k = 0; k < static_cast<int>(bunches->size()); ++k) {
        const Kelm::Bunch* b = (*bunches)[k].get();
        if (b == nullptr)
            continue;
        if (captainIndex < 0 && b->Contains(myCaptain))
            captainIndex = k;
        if (myIndex < 0 && b == mine.get())
            myIndex = k;
    }
    // Bunches are ordered from the front, so a higher index is further back: captain in 2 and this
    // rider in 0 gives true. A captain found in no bunch stays at -1 and gives false.
    LeaderBehindUs = captainIndex >= 0 && captainIndex > myIndex;
}

void RiderAI::CheckTeamMateAttackingInFront() {
    if (_timeTime - lastTeamMateAttackingFrontCheck < 0.5f)
        return;
    // Cleared before the early returns below, so that losing the bunch or the team does not leave
    // an old answer standing.
    TeamMateAttackingInFront = false;
    lastTeamMateAttackingFrontCheck = _timeTime;
    const Player* p = player.Get();
    const auto bunches = session->Bunches();
    const std::shared_ptr<const Kelm::Bunch> bunch = MyBunch();
    const RiderController* c = rcontroller.Get();
    if (p == nullptr || !p->team || !bunches || bunches->empty() || !bunch || c == nullptr)
        return;
    // Only team-mates count: the bunch's riders of the team, not the whole bunch, are looked at.
    for (const Engine::Handle<Player>& other : bunch->RidersOfTeam(p->team->id)) {
        if (!other || !IsTeamMate(*other))
            continue;
        const RiderController* oc = other->riderController.Get();
        const RiderAI* oai = other->riderAI.Get();
        // A lower position is nearer the front, so position 2 counts for a rider at 7. The attack
        // must have started within the last minute by the team-mate's own clock.
        if (oc != nullptr && oai != nullptr && oc->PositionInBunch < c->PositionInBunch &&
            oai->lastAttackStarted > 0 && oai->_timeTime - oai->lastAttackStarted < 60.0f) {
            TeamMateAttackingInFront = true;
            return;
        }
    }
}

void RiderAI::CheckTeamMateInFrontBunch() {
    if (_timeTime - lastTeamMateInFrontBunchCheck < 1.0f)
        return;
    // Reset ahead of the early returns, as a missing bunch list must not keep the flag raised.
    TeamMateInFrontBunch = false;
    lastTeamMateInFrontBunchCheck = _timeTime;
    const Player* p = player.Get();
    const auto bunches = session->Bunches();
    if (p == nullptr || !p->team || !bunches || bunches->empty())
        return;
    const std::shared_ptr<const Kelm::Bunch> mine = MyBunch();
    int myIndex = -1;
    for (int k = 0; k < static_cast<int>(bunches->size()); ++k)
        if ((*bunches)[k].get() == mine.get() && mine)
            myIndex = k;
    // A bunch containing this rider never counts, which matters for a rider in the leading bunch,
    // where the index below points at its own.
    const auto holdsTeamMateNotMe = [this](const Kelm::Bunch& b) {
        if (b.Contains(player))
            return false;
        return std::any_of(b.players.begin(), b.players.end(),
                           [this](const Engine::Handle<Player>& o) { return o && IsTeamMate(*o); });
    };
    // Looks at the bunch just ahead: from index 3 that is 2. Index 0, or no bunch at all, gives 0.
    const int k = std::max(myIndex - 1, 0);
    if ((*bunches)[k] && holdsTeamMateNotMe(*(*bunches)[k]))
        TeamMateInFrontBunch = true;
    // Also tries the head of the race when that is a different bunch, so a team-mate there is seen
    // even with several bunches in between.
    if (k > 0 && !TeamMateInFrontBunch && (*bunches)[0] && holdsTeamMateNotMe(*(*bunches)[0]))
        TeamMateInFrontBunch = true;
}

// --- Points on the road ---

bool RiderAI::SprintPointClose() const {
    const RiderAchieve* achieve = GetComponent<RiderAchieve>().Get();
    const float d = achieve != nullptr ? achieve->DistanceToSprintPoint() : 0.0f;
    // A distance of 0, which also stands for a missing component, does not count as close.
    return d > 0 && d < 200.0f;
}

bool RiderAI::KOMPointClose() const {
    const RiderAchieve* achieve = GetComponent<RiderAchieve>().Get();
    const float d = achieve != nullptr ? achieve->DistanceToKOMPoint() : 0.0f;
    return d > 0 && d < 50.0f;
}

// Runs at most once a second and leaves alone riders who are already attacking.
void RiderAI::CheckPointSprint() {
    if (!sessionRacing || IsTimeTrial() || _timeTime - lastCheckPointSprint < 1.0f)
        return;
    if (IsCareerTeam() || !rolledOut || finished || InAttackState())
        return;
    const Player* p = player.Get();
    if (p == nullptr || !p->rider)
        return;
    const Kelm::RaceStage* stage = sessionRacing->race ? sessionRacing->race->ToStage() : nullptr;
    const Kelm::RaceStage* previous = stage != nullptr ? stage->LastStage() : nullptr;
    // Stored before the decision, so a rider who declines also waits a second before being asked
    // again.
    lastCheckPointSprint = _timeTime;
    // With a previous stage only the top five of its classification go; else some riders of
    // the types that suit the line.
    const auto goes = [&](const std::optional<Kelm::RaceStage::RiderList>& standings,
                          std::initializer_list<Kelm::RiderDisciplineType> types) {
        // With a previous stage the standings alone decide: missing standings mean nobody goes,
        // and a list of three is searched only as far as it reaches.
        if (previous != nullptr) {
            if (!standings)
                return false;
            const std::size_t top = std::min<std::size_t>(standings->size(), 5);
            for (std::size_t i = 0; i < top; ++i)
                if ((*standings)[i] && (*standings)[i]->id == p->rider->id)
                    return true;
            return false;
        }
        // The draw is repeated at every check while the line is close, so 0.4 is the chance per
        // second and not per point.
        const Kelm::RiderDisciplineType type = p->rider->DisciplineType();
        return std::find(types.begin(), types.end(), type) != types.end() &&
               GameRandom::Range(0.0f, 1.0f) < 0.4f;
    };
    using Type = Kelm::RiderDisciplineType;
    if (SprintPointClose()) {
        if (goes(previous ? previous->ClassificationSprintRiders() : std::nullopt,
                 {Type::Sprinter, Type::Puncheur, Type::AllRounder})) {
            Engine::Log::Info("Do attack for SPRINT POINT!");
            DoAttack(10, 0);
            // Counts as an attack for AttackDrawGoes too, which holds back the next random attack.
            lastAttackDone = _timeTime;
        }
    } else if (KOMPointClose()) {
        if (goes(previous ? previous->ClassificationKOMRiders() : std::nullopt,
                 {Type::Climber, Type::AllRounder})) {
            Engine::Log::Info("Do attack for KOM POINT!");
            DoAttack(10, 0);
            lastAttackDone = _timeTime;
        }
    }
}

// --- Finish tactics ---

void RiderAI::CheckFinish() {
    // CheckFinishVictory reads the same timestamp and rate.
    if (_timeTime - lastFinishCheck < finishCheckRate)
        return;
    if (!sessionRacing || !sessionRacing->Started() || !rolledOut || finished || IsCareerTeam())
        return;
    RiderEngine* e = engine.Get();
    if (e == nullptr)
        return;
    const bool timeTrial = IsTimeTrial();
    // Shortens the final distances on climbs and in time trials. A rider who sprints from 400
    // metres on the flat starts at 100 with gradAngle 4, at 40 with 6 and at 32 with 12.
    const float g = gradAngle > 10.0f                 ? 0.08f
                    : gradAngle > 5.0f                ? 0.1f
                    : (gradAngle > 3.0f || timeTrial) ? 0.25f
                                                      : 1.0f;
    const float d = DistanceToFinish();
    const std::shared_ptr<const Kelm::Bunch> bunch = MyBunch();
    // Once the session has finished no new sprint starts, except in a time trial, where each rider
    // still races the clock.
    if (d < g * metersFullGasSprint && (!session->Finished() || timeTrial)) {
        if (!Sprinting)
            OnCommandSprintFullGas();
    } else if (d < g * metersLeadout) {
        const Player* p = player.Get();
        // Alone, the rider goes to at least zone 5, and a higher zone is left as it is.
        if (!bunch || bunch->players.size() <= 1) {
            if (e->zoneTo < 5.0f)
                e->GoToZone(5.0f);
        } else if (p != nullptr && p->rider && p->rider->role == Kelm::TeamRole::Domestique) {
            // A domestique works harder while the captain is in the same bunch to profit from it.
            e->GoToZone(myCaptain && bunch->Contains(myCaptain) ? 5.0f : 4.5f);
        } else if (darezy && e->zoneTo < 6.0f && e->tank > 0.4f) {
            DoAttack(10, 0);
            // Cleared so that the early attack happens only once.
            darezy = false;
        } else if (!HasAttackedRecently()) {
            e->GoToZone(4.5f);
        }
    }
    lastFinishCheck = _timeTime;
}

// --- Attacks ---

Engine::RoutineHandle RiderAI::DoAttack(float secs, float zone) {
    return StartRoutine(AttackRoutine(secs, zone));
}

Engine::Routine RiderAI::AttackRoutine(float secs, float zone) {
    // A newer attack or a drop-back takes over: this one then ends without settling.
    const unsigned mine = ++attackSerial;
    // A zone of 0 selects the default attack zone.
    const float z = zone > 0 ? zone : ATTACK_ZONE;
    const RiderEngine* e0 = engine.Get();
    const float zt = e0 != nullptr ? e0->zoneTo.load() : 0.0f;
    // An attack must be harder than the current effort: with z at 6, a rider already in 6.5 goes
    // to 7.5.
    const float attackZone = zt > z ? zt + 1.0f : z;
    // Settles one zone above the effort before the attack, with a ceiling of 6: from 4 to 5, from
    // 5.5 to 6.
    const float settleZone = std::min(zt + 1.0f, 6.0f);
    // Lowered for one frame so that an attack already running sees it and ends before this one
    // raises the flags again.
    Attacking = Sprinting = false;
    co_await Engine::NextFrame{};
    if (RiderEngine* e = engine.Get())
        e->GoToZone(attackZone);
    if (RiderController* c = rcontroller.Get())
        c->roadOffset.x =
            std::clamp(c->roadOffset.x + (GameRandom::Range(0.0f, 1.0f) > 0.5f ? 2.5f : -2.5f),
                       -World::RoadWidth, World::RoadWidth);
    // Attacking cancels the order to stay out of the wind, and it is not restored afterwards.
    _stayingOutOfWind = false;
    Attacking = Sprinting = true;
    lastAttackStarted = Now();
    const float stop = Now() + secs;
    while (true) {
        if (Now() >= stop) {
            Attacking = Sprinting = false;
            if (RiderEngine* e = engine.Get())
                e->GoToZone(settleZone);
            co_return;
        }
        // DoDropBack clears the flag. The serial is needed as well, since a newer attack sets the
        // flag again and the older routine could not tell it from its own.
        if (!Attacking || attackSerial != mine)
            co_return;
        co_await Engine::NextFrame{};
    }
}

// --- Getting in line ---

void RiderAI::OnCommandGetInLine() {
    GetInLine(false);
}

void RiderAI::OnCommandGetInLineTeam() {
    GetInLine(true);
}

void RiderAI::GetInLine(bool teamOnly) {
    const std::shared_ptr<const Kelm::Bunch> bunch = MyBunch();
    RiderController* c = rcontroller.Get();
    if (!bunch || c == nullptr)
        return;
    Engine::Vector3 sum;
    int count = 0;
    for (const Engine::Handle<Player>& other : bunch->players) {
        // The rider's own offset is left out, as it would hold the average near where the rider
        // already is.
        if (!other || other.Get() == player.Get() || (teamOnly && !IsTeamMate(*other)))
            continue;
        const RiderController* oc = other->riderController.Get();
        if (oc == nullptr)
            continue;
        sum = sum + oc->roadOffset;
        ++count;
    }
    // Avoids dividing by zero. The correction time stays unchanged too, so the callers' waiting
    // time does not start for a move that never happened.
    if (count == 0)
        return;
    // Offsets of 1.0 and 2.0 across the road put the rider at 1.5.
    c->roadOffset = sum * (1.0f / static_cast<float>(count));
    lastGetInLineCorrection = _timeTime;
}
