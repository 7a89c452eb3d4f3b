/*
 * Decides each frame what a rider does without being told. Update clears last frame's power
 * adjustments, runs the checks in a fixed order and hands the multipliers and limiters they
 * collected to the engine. The checks mostly keep their own timers, and they share flags such as
 * descending, matchingPower and correctingPosition, so their order matters. Larger decisions go
 * through DoAttack, GoToZone or the get-in-line commands. SetUpTactics has to give each rider its
 * random rates and chances beforehand.
 */
#include <algorithm>
#include <memory>

#include "Scripts/Content/Campaign.h"
#include "Scripts/Content/Race.h"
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
#include "Scripts/World/SessionTraining.h"
#include "Scripts/World/World.h"

namespace {

float Now() {
    return static_cast<float>(Engine::Time::TimeSinceStart());
}

// The bound is inclusive, and the caller must store the new time itself; a caller that returns
// early without doing so is due again on the next frame.
bool Due(float last, float rate, float now) {
    return now - last >= rate;
}

}  // namespace

// Draws a separate rhythm for each rider, so that a field does not check, pace and attack in step.
// The team must already be assigned, or the staff score stays 0.
void RiderAI::SetUpTactics() {
    finishCheckRate = GameRandom::Range(1.0f, 3.0f);
    // True for about one rider in twenty. CheckFinish uses it for a single late attack and then
    // clears it.
    darezy = GameRandom::Range(0.0f, 1.0f) > 0.95f;
    // Adds to the existing value instead of replacing it, so a second call would lengthen the
    // interval further.
    checkAttackRate += GameRandom::Range(0.0f, 1.0f);
    pacingUpdateRate = GameRandom::Range(2.0f, 8.0f);
    positioningUpdateRate = GameRandom::Range(1.0f, 2.0f);
    metersFullGasSprint = GameRandom::Range(350.0f, 450.0f);
    doAttackPotentialRate = GameRandom::Range(30.0f, 500.0f);
    doAttackChance = GameRandom::Range(0.3f, 3.0f);
    const Player* p = player.Get();
    teamStaffScoreNormalized = p != nullptr && p->team ? p->team->StaffScoreNormalized() : 0.0f;
}

// --- Properties ---

bool RiderAI::InAttackState() const {
    // Zone 7 counts as an attack only outside time trials. The rollout counts too, which keeps the
    // pacing and positioning checks from interfering with it.
    const RiderEngine* e = engine.Get();
    return (e != nullptr && e->netZone >= 7.0f && !IsTimeTrial()) || Attacking || initialRollout;
}

bool RiderAI::AmCaptain() const {
    const Player* p = player.Get();
    if (p == nullptr)
        return false;
    // Leading the general classification makes a rider captain whatever role is set.
    return (p->rider && p->rider->role == Kelm::TeamRole::RoadCaptain) ||
           (leaderGC && leaderGC.Get() == p);
}

// An attack overrides both the standing order and the tactical reason. A captain does not shelter
// merely because a team-mate is up the road.
bool RiderAI::StayingOutOfWind() const {
    if (InAttackState())
        return false;
    return _stayingOutOfWind || (TeamMateInFrontBunch && !AmCaptain());
}

// A start time of 0 means no attack yet; without that test every rider would count as a recent
// attacker in the first minute.
bool RiderAI::HasAttackedRecently() const {
    return lastAttackStarted > 0 && _timeTime - lastAttackStarted < 60.0f;
}

bool RiderAI::HasAttackedVeryRecently() const {
    return lastAttackStarted > 0 && _timeTime - lastAttackStarted < 10.0f;
}

// A team-mate in a bunch ahead is tested first, so 0.4 applies even when another is also
// attacking.
float RiderAI::MaxAttractWpkg() const {
    if (TeamMateInFrontBunch)
        return 0.4f;
    return TeamMateAttackingInFront ? 0.3f : 0.7f;
}

// Compares ids, so two separate Team objects for the same team still match. Many checks return
// early on this and make no decisions for the campaign team's riders.
bool RiderAI::IsCareerTeam() const {
    const Player* p = player.Get();
    const Kelm::Campaign* campaign = Kelm::Campaign::Instance();
    if (p == nullptr || !p->team || campaign == nullptr)
        return false;
    const std::shared_ptr<Kelm::Team> career = campaign->team();
    return career && career->id == p->team->id;
}

// True for a player compared with itself, unlike IsTeamMate. Two riders without a team are not on
// the same team.
bool RiderAI::SameTeam(const Player& a, const Player& b) {
    return a.team && b.team && a.team->id == b.team->id;
}

bool RiderAI::IsTeamMate(const Player& other) const {
    const Player* p = player.Get();
    return p != nullptr && &other != p && SameTeam(*p, other);
}

// The shared pointer keeps this bunch alive for the caller even if the controller is given another
// one meanwhile. It is null without a controller.
std::shared_ptr<const Kelm::Bunch> RiderAI::MyBunch() const {
    const RiderController* c = rcontroller.Get();
    return c != nullptr ? c->CurrentBunch.load() : nullptr;
}

float RiderAI::DistanceToFinish() const {
    const RiderController* c = rcontroller.Get();
    return c != nullptr ? c->_distanceFromFinish.load() : RiderController::NoDistanceFromFinish;
}

// --- Each frame ---

void RiderAI::Update() {
    if (const RiderController* c = rcontroller.Get())
        gradAngle = c->gradAngle;
    // One time for the whole frame, so that every check compares its timers against the same
    // instant.
    _timeTime = Now();
    if (AttackTripSwitch) {
        DoAttack(10, 0);
        AttackTripSwitch = false;
    }
    if (!session)
        return;
    // CheckPacing and CheckFollowAttacks use the engine without testing it again, and several
    // checks do the same with session, so both must be valid before RunChecks.
    RiderEngine* e = engine.Get();
    if (e == nullptr)
        return;
    // Adjustments last one frame. A check that wants to keep one must add it again every frame.
    e->RemoveWPKGMultiplier();
    e->RemoveWPKGOverride();
    e->RemoveWPKGLimiter();
    wpkgMultipliers.clear();
    wpkgLimiters.clear();
    RunChecks();
    if (!wpkgMultipliers.empty())
        e->ApplyWPKGMultiplier(wpkgMultipliers);
    if (!wpkgLimiters.empty())
        e->ApplyWPKGLimiter(wpkgLimiters);
}

void RiderAI::RunChecks() {
    // Comes first because CheckRealisticPower reads the descending flag it sets.
    // CheckFollowAttacks likewise precedes CheckPositioning, which reads matchingPower. The team
    // flags are refreshed last, so CheckPacing sees those of an earlier frame.
    CheckDescending();
    CheckRealisticPower();
    CheckFinishVictory();
    CheckAttack();
    CheckPointSprint();
    CheckFollowAttacks();
    CheckPacing();
    CheckPositioning();
    CheckAvoidDraft();
    CheckGel();
    CheckLeaderBehindUs();
    CheckTeamMateAttackingInFront();
    CheckTeamMateInFrontBunch();
}

void RiderAI::CheckDescending() {
    NoPedalDescending = false;
    if (gradAngle >= -1.0f) {
        descending = false;
        return;
    }
    // Without the pacing assist only the flag is set and the power is left alone.
    if (session->pacingAssistEnabled) {
        const RiderController* c = rcontroller.Get();
        const float mph = c != nullptr ? c->speedMph() : 0.0f;
        // Both slope and speed must pass. At -9 and 35 mph the rider stops pedalling; at -9 and 25
        // mph the next branch gives 0.7; at -9 and 15 mph the last gives 0.9.
        if (gradAngle < -8.0f && mph > 30.0f) {
            NoPedalDescending = true;
            wpkgMultipliers.push_back(0.0f);
        } else if (gradAngle < -4.0f && mph > 20.0f) {
            wpkgMultipliers.push_back(0.7f);
        } else {
            wpkgMultipliers.push_back(0.9f);
        }
    }
    descending = true;
}

void RiderAI::CheckRealisticPower() {
    const RiderController* c = rcontroller.Get();
    if (c == nullptr)
        return;
    // Eases off when the road flattens after a climb: a 10-second average of 6 against 2 now
    // differs by 4, so power drops to 0.8. Recent attackers keep going.
    if (c->GetAvgGrad10s() - gradAngle > 3.0f && !descending && !HasAttackedRecently() &&
        session->pacingAssistEnabled)
        wpkgMultipliers.push_back(0.8f);
    // Applies with or without the pacing assist.
    if (c->speedMph() > 70.0f)
        wpkgLimiters.push_back(5.0f);
}

void RiderAI::CheckFinishVictory() {
    if (!sessionRacing || IsTimeTrial() || finished || session->Finished() || !rolledOut)
        return;
    if (!Due(lastFinishCheck, finishCheckRate, _timeTime))
        return;
    const float d = DistanceToFinish();
    // On steeper ground the decision comes later: with gradAngle 7 only in the last 5 metres, and
    // above 15 not at all.
    if (gradAngle > 15.0f || d > 50.0f || (d > 5.0f && gradAngle > 5.0f))
        return;
    const std::shared_ptr<const Kelm::Session::PlayerList> sorted = session->PlayersSorted();
    if (!sorted || sorted->size() < 2 || (*sorted)[0].Get() != player.Get())
        return;
    const Player* second = (*sorted)[1].Get();
    const RiderController* sc = second != nullptr ? second->riderController.Get() : nullptr;
    if (sc == nullptr)
        return;
    // Needs a clear lead: with 3 metres to go and the second rider at 9, the gap of 6 is enough. A
    // smaller gap sets the flag back to false.
    IsWinner = sc->_distanceFromFinish.load() - d > 4.0f;
}

void RiderAI::CheckAttack() {
    const Player* p = player.Get();
    if (IsTimeTrial() || p == nullptr || !p->rider)
        return;
    // Only captains and free riders attack on their own; other roles are left to the team tactics.
    if (!AmCaptain() && p->rider->role != Kelm::TeamRole::FreeRider)
        return;
    if (!Due(lastCheckAttack, checkDoAttackRate, _timeTime))
        return;
    if (IsCareerTeam() || !rolledOut || finished || InAttackState() || matchingPower ||
        DistanceToFinish() < 800.0f)
        return;
    // Stored only once all conditions hold, so a rider who has just become eligible draws on that
    // frame without waiting out another interval.
    lastCheckAttack = _timeTime;
    const float r = GameRandom::Range(0.0f, 100.0f);
    if (AttackDrawGoes(r)) {
        Engine::Log::Info("DO ATTACK! ({})", r);
        DoAttack(10, 0);
        lastAttackDone = _timeTime;
    }
}

// With a chance of 2 and a multiplier of 1, a draw from 0 to 100 succeeds about 2% of the time.
// After an attack the rider's own waiting time must also pass; lastAttackDone at 0 means there is
// nothing to wait for.
bool RiderAI::AttackDrawGoes(float r) const {
    return r <= doAttackChance * AttackChanceMultiplier &&
           (lastAttackDone <= 0 || _timeTime - lastAttackDone > doAttackPotentialRate);
}

void RiderAI::CheckFollowAttacks() {
    if (IsTimeTrial() || IsCareerTeam() || !rolledOut || finished || InAttackState())
        return;
    // While matching, the test runs every frame, since Update discards the boost each time and a
    // timer alone would give it for a single frame.
    if (!Due(lastCheckFollowAttacks, checkAttackRate, _timeTime) && !matchingPower)
        return;
    matchingPower = false;
    if (!followsMoves || InAttackState())
        return;
    lastCheckFollowAttacks = _timeTime;
    const std::shared_ptr<const Kelm::Bunch> bunch = MyBunch();
    if (!bunch || bunch->players.empty())
        return;
    const Player* front = bunch->players.front().Get();
    const Player* p = player.Get();
    if (front == nullptr || front == p)
        return;
    // A domestique does not chase a team-mate who is leading the bunch.
    if (p->rider && p->rider->role == Kelm::TeamRole::Domestique && p->team && IsTeamMate(*front))
        return;
    // Whether the rider is among the bunch's first four (or, in a bunch of three or fewer,
    // not in it at all): only the head of the list is looked at, not the whole field.
    const std::size_t head = std::min<std::size_t>(4, bunch->players.size());
    const bool nearFront =
        bunch->players.size() <= 3 ||
        std::any_of(bunch->players.begin(), bunch->players.begin() + head,
                    [p](const Engine::Handle<Player>& h) { return h.Get() == p; });
    const RiderEngine* fe = front->gameObject->GetComponent<RiderEngine>().Get();
    const RiderController* fc = front->riderController.Get();
    RiderController* c = rcontroller.Get();
    const RiderEngine* e = engine.Get();
    if (fe == nullptr || fc == nullptr || c == nullptr)
        return;
    // Reacts to effort or to a gap: the front rider producing more than 1.5 W/kg above this
    // rider's target, or being more than 5 seconds ahead.
    if (fe->WPKG() - e->wpkgTo > 1.5f ||
        c->_timeFromFront.load() - fc->_timeFromFront.load() > 5.0f) {
        wpkgMultipliers.push_back(1.5f);
        // Only riders near the head move onto the front rider's line. The small random shift
        // spreads them out, and the clamp keeps them on the road.
        if (nearFront)
            c->roadOffset.x = std::clamp(fc->roadOffset.x + GameRandom::Range(-0.1f, 0.1f),
                                         -World::RoadWidth, World::RoadWidth);
        matchingPower = true;
    }
}

void RiderAI::CheckPacing() {
    if (!Due(lastPacingUpdate, pacingUpdateRate, _timeTime) || !rolledOut || finished)
        return;
    RiderEngine* e = engine.Get();
    RiderController* c = rcontroller.Get();
    if (auto training = std::dynamic_pointer_cast<Kelm::SessionTraining>(session)) {
        if (training->currentWorkoutBlock) {
            // A command holds for 30 seconds before the workout zone returns. The second test
            // covers a rider who has had no command yet, when the time is still 0.
            if (_timeTime - lastCommandIssued >= 30.0f || lastCommandIssued <= 0) {
                e->GoToZone(training->currentWorkoutBlock->zone);
                if (c != nullptr)
                    c->cadence = training->currentWorkoutBlock->cadence;
            }
        } else if (const Player* me = session->myPlayer.Get()) {
            // Outside a workout block the rider matches the zone the user's own rider is actually
            // producing.
            if (const RiderEngine* mine = me->gameObject->GetComponent<RiderEngine>().Get())
                e->GoToZone(mine->netZone);
            const Player* p = player.Get();
            if (c != nullptr && p != nullptr && p->rider)
                c->cadence = p->rider->cadence;
        }
        return;
    }
    if (!sessionRacing || IsCareerTeam() || !session->pacingAssistEnabled)
        return;
    // Near the end CheckFinish takes over the zone, with its own timer. Requiring 90% of the
    // course as well keeps this from starting early on a short course.
    if (DistanceToFinish() < checkFinishDistThreshold && c != nullptr && c->CourseDelta() > 0.9f) {
        CheckFinish();
        return;
    }
    float z = GetZoneForDist(DistanceToFinish());
    // An attack or sprint keeps its own zone until it settles.
    if (!InAttackState()) {
        const Player* p = player.Get();
        const bool road =
            sessionRacing->race && sessionRacing->race->format == Kelm::RaceFormat::Road;
        // In a road race a domestique holds back for the captain. Both caps use min, so they can
        // lower the zone chosen by distance but never raise it.
        if (road && p != nullptr && p->rider && p->rider->role == Kelm::TeamRole::Domestique &&
            !AmCaptain() && myCaptain) {
            const RiderEngine* ce = myCaptain->gameObject->GetComponent<RiderEngine>().Get();
            // Waits in zone 2 only while the captain has more than 0.2 left in the tank.
            if (LeaderBehindUs && ce != nullptr && ce->tank > 0.2f)
                z = std::min(z, 2.0f);
            else if (TeamMateInFrontBunch || TeamMateAttackingInFront)
                z = std::min(z, 3.5f);
        }
        e->GoToZone(z);
    }
    lastPacingUpdate = _timeTime;
}

void RiderAI::CheckPositioning() {
    const bool due =
        Due(lastPositioningUpdate, positioningUpdateRate, _timeTime) && rolledOut && !finished;
    // Once a correction has begun the check runs every frame, so that its multiplier is renewed,
    // until a branch below ends it.
    if ((!due && !correctingPosition) || InAttackState())
        return;
    lastPositioningUpdate = _timeTime;
    if (IsTimeTrial()) {
        if (sessionRacing && sessionRacing->race &&
            sessionRacing->race->format == Kelm::RaceFormat::TeamTimeTrial) {
            // Lines up with team-mates only, at most every 2.5 seconds while the correction goes
            // on.
            if (!correctingPosition || _timeTime - lastGetInLineCorrection > 2.5f)
                OnCommandGetInLineTeam();
            correctingPosition = true;
        } else {
            correctingPosition = false;
        }
        return;
    }
    const std::shared_ptr<const Kelm::Bunch> bunch = MyBunch();
    const Player* p = player.Get();
    const int n = bunch ? static_cast<int>(bunch->players.size()) : 0;
    // Stays -1 when the rider is not in the bunch.
    int i = -1;
    for (int k = 0; k < n; ++k)
        if (bunch->players[k].Get() == p)
            i = k;
    const RiderController* c = rcontroller.Get();
    // Moves the rider at once when a correction begins and then every 5 seconds, but not within 10
    // seconds of an attack, which would undo the attacker's change of line.
    const auto correct = [this] {
        if ((!correctingPosition || _timeTime - lastGetInLineCorrection > 5.0f) &&
            !HasAttackedVeryRecently())
            OnCommandGetInLine();
        correctingPosition = true;
    };
    // n = 0 (no bunch yet) never divides: case A needs n >= 20.
    if (n >= 20 && static_cast<float>(i + 1) / static_cast<float>(n) > 0.8f && AmCaptain()) {
        wpkgMultipliers.push_back(1.2f);
        correct();
    } else if ((i == 0 || c == nullptr || !c->ClosestRider()) &&
               (StayingOutOfWind() || AmCaptain()) && !HasAttackedRecently() && !matchingPower &&
               n >= 4) {
        if (!IsCareerTeam())
            wpkgMultipliers.push_back(0.8f);
        correct();
    } else {
        correctingPosition = false;
    }
    // If correct() has just lined the rider up, the correction time equals the current time, so
    // this does not repeat it in the same frame.
    if ((i == 0 || matchingPower) && !InAttackState() &&
        (lastGetInLineCorrection <= 0 || _timeTime - lastGetInLineCorrection > 5.0f) &&
        !HasAttackedVeryRecently())
        OnCommandGetInLine();
    // Extra power for a domestique riding in the same bunch as the general classification leader
    // of its team.
    if (p != nullptr && p->rider && p->rider->role == Kelm::TeamRole::Domestique && leaderGC &&
        leaderGC.Get() != p && IsTeamMate(*leaderGC) && bunch && bunch->Contains(leaderGC) &&
        !correctingPosition)
        wpkgMultipliers.push_back(1.2f);
}

void RiderAI::CheckAvoidDraft() {
    if (!sessionRacing || !IsTimeTrial())
        return;
    RiderController* c = rcontroller.Get();
    if (c == nullptr || !c->ClosestRider())
        return;
    // A session without race data is treated as an individual time trial.
    const Kelm::RaceFormat format =
        sessionRacing->race ? sessionRacing->race->format : Kelm::RaceFormat::IndividualTimeTrial;
    // Drafting behind a team-mate is allowed in a team time trial, so no evasion is needed there.
    if (format == Kelm::RaceFormat::Road ||
        (format == Kelm::RaceFormat::TeamTimeTrial && IsTeamMate(*c->ClosestRider())))
        return;
    // The rider drifts across at 2 units per second and turns round near either edge. Between the
    // limits the last direction is kept; with a road width of 8 they lie at 3.8 and -3.8.
    if (c->roadOffset.x > 0.475f * World::RoadWidth)
        avoidDraftCoeff = -1;
    else if (c->roadOffset.x < -0.475f * World::RoadWidth)
        avoidDraftCoeff = 1;
    // The lane offset is measured across the road, whichever way the road heads.
    c->AddRoadOffset(Engine::Vector3::right * (2.0f * avoidDraftCoeff * Engine::Time::DeltaTime()));
}

void RiderAI::CheckGel() {
    if (!Due(lastGelCheck, 5.0f, _timeTime))
        return;
    lastGelCheck = _timeTime;
    if (IsCareerTeam())
        return;
    // Starts the clock at the first check, so the first gel is not due merely because the session
    // time is already high.
    if (!gelClockStarted) {
        gelClockStarted = true;
        lastGel = _timeTime;
    }
    // Better staff means more frequent gels: a score of 1 gives one every 600 seconds, a score of
    // 0 every 900.
    if (_timeTime - lastGel > (1.0f + 0.5f * (1.0f - teamStaffScoreNormalized)) * 600.0f) {
        TakeEnergyGel();
        lastGel = _timeTime;
    }
}

void RiderAI::TakeEnergyGel() {
    const Player* p = player.Get();
    const float nutritionist = p != nullptr && p->team ? p->team->GetStaffScoreByRoleNormalized(
                                                             Kelm::StaffRole::Nutritionist, true)
                                                       : 0.0f;
    // A nutritionist score of 1 yields 0.3333, and a score of 0 half of that, about 0.167.
    const float energy = (1.0f - 0.5f * (1.0f - nutritionist)) * 0.3333f;
    Engine::Log::Info("{} has taken an energy gel with {} energy.",
                      p != nullptr && p->rider ? p->rider->FullName() : gameObject->name, energy);
    ++energyGelsTaken;
    if (RiderEngine* e = engine.Get())
        e->BoostEnergy(energy);
}
