/*
 * Checks the decisions a rider makes during a race: easing on descents, the final sprint, attacks
 * and chases, waiting for a captain, pacing, lining up and taking gels. Each test makes its
 * riders, calls Start to freeze the race situation, then sets distances, times and zones and runs
 * a few frames. That order matters, because Start resets the distance to the finish and turns
 * pacing and attack draws off. Setting a check's interval to 0 makes it due on each frame, so one
 * step can show its effect. Results are read from the effort's target zone and multiplier and from
 * the rider's flags.
 */
#include <gtest/gtest.h>

#include "RiderTacticsFixture.h"

// Two separate rules meet in this table. Easing on a descent needs the assist: at -5 degrees 25
// mph gives 0.7 and 15 mph gives 0.9, and at -9 degrees and 35 mph pedalling stops. The limiter of
// 5 at 75 mph also applies on the flat.
TEST_F(RiderTactics, DescentsAndSpeedScaleTheEffort) {
    struct Case {
        float grad, mph;
        bool assist;
        float multiplier, limiter;
        bool noPedal;
    };
    const Case cases[] = {
        {0, 20, true, 1, 0, false},     {-9, 35, true, 0, 0, true},
        {-5, 25, true, 0.7f, 0, false}, {-5, 15, true, 0.9f, 0, false},
        {-9, 35, false, 1, 0, false},   {0, 75, true, 1, 5, false},
        {-9, 75, true, 0, 5, true},
    };
    auto rider = Racer("R", rival);
    Start();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.grad << " deg " << c.mph << " mph");
        session->pacingAssistEnabled = c.assist;
        rider->riderController->gradAngle = c.grad;
        // The controller works in metres per second: 35 mph becomes about 15.6.
        rider->riderController->speedMs = c.mph / 2.237f;
        runtime.Step();
        EXPECT_FLOAT_EQ(Effort(rider).GetWPKGMultiplier(), c.multiplier);
        EXPECT_EQ(Effort(rider).wpkgLimiter, c.limiter);
        EXPECT_EQ(rider->riderAI->NoPedalDescending, c.noPedal);
        // The descending flag follows the gradient alone. At -9 degrees without the assist it is
        // set although the multiplier stays at 1.
        EXPECT_EQ(rider->riderAI->descending, c.grad < -1);
    }
}

TEST_F(RiderTactics, TheVictoryCheckNeedsMoreThanFourUnitsOverTheSecond) {
    auto first = Racer("First", rival);
    auto second = Racer("Second", rival);
    Start();
    // Start leaves the rider 20000 from the finish; here it is put 3 from the line, with the check
    // due on each frame.
    first->riderAI->finishCheckRate = 0;
    first->riderController->_distanceFromFinish = 3;
    session->SetPlayersSorted({first});
    runtime.Step();
    EXPECT_FALSE(first->riderAI->IsWinner) << "a single rider in the course order";
    session->SetPlayersSorted({first, second});
    // 7 minus 3 is exactly 4 and not yet enough; 7.5 below makes the gap 4.5 and the win is given.
    // The second rider is a team-mate, which makes no difference to the rule.
    second->riderController->_distanceFromFinish = 7;
    runtime.Step();
    EXPECT_FALSE(first->riderAI->IsWinner) << "a gap of exactly 4";
    second->riderController->_distanceFromFinish = 7.5f;
    runtime.Step();
    EXPECT_TRUE(first->riderAI->IsWinner);
}

TEST_F(RiderTactics, TheFinalSprintStartsInsideTheSprintDistanceAndNotBefore) {
    auto sprinter = Racer("Sprinter", rival);
    auto domestique = Racer("Dom", rival, Kelm::TeamRole::Domestique);
    auto captain = Racer("Cap", rival, Kelm::TeamRole::RoadCaptain);
    Start();
    Bunches({{sprinter, domestique, captain}});
    // This gives the domestique its captain. Without it, the higher lead-out zone expected below
    // would have no cause.
    domestique->riderAI->OnRolledOut();
    for (const auto& p : {sprinter, domestique})
        p->riderAI->finishCheckRate = 0;
    sprinter->riderAI->metersFullGasSprint = 400;

    // The lead-out, 1 km out: 4.5 for a rider, 5 for a domestique with its captain here.
    sprinter->riderController->_distanceFromFinish = 1000;
    domestique->riderController->_distanceFromFinish = 1000;
    // The check is called directly, and the zones are read before a frame runs, so nothing else
    // can have changed them.
    sprinter->riderAI->CheckFinish();
    domestique->riderAI->CheckFinish();
    EXPECT_NEAR(Effort(sprinter).zoneTo, 4.5f, ZoneTolerance);
    EXPECT_NEAR(Effort(domestique).zoneTo, 5.0f, ZoneTolerance);
    // A frame is run before looking at the flag, so that a sprint set off by the check would have
    // had time to begin.
    runtime.Step();
    EXPECT_FALSE(sprinter->riderAI->Sprinting);

    // 200 m from the line on the flat: the full-gas sprint starts, as the rider's own
    // decision, not as a command.
    sprinter->riderController->_distanceFromFinish = 200;
    sprinter->riderAI->CheckFinish();
    runtime.Step();
    EXPECT_TRUE(sprinter->riderAI->Sprinting);
    // A value of 0 means that no command was recorded. A sprint noted as a command would make the
    // rider look as if it were under orders.
    EXPECT_EQ(sprinter->riderAI->lastCommandIssued, 0);

    // On a 6 % climb the same 200 m is still lead-out (the distances shrink to a tenth).
    auto climber = Racer("Climber", rival);
    // The climber needs its own first frame. Start also puts the earlier riders back to 20000 from
    // the finish, which takes them out of the finale.
    Start();
    climber->riderAI->finishCheckRate = 0;
    climber->riderController->gradAngle = 6;
    // A tenth of the 400 sprint distance is 40, so at 60 the climber is still in the lead-out. On
    // the flat 60 would be deep inside the sprint.
    climber->riderController->_distanceFromFinish = 60;
    climber->riderAI->metersFullGasSprint = 400;
    runtime.Step();
    climber->riderAI->CheckFinish();
    runtime.Step();
    EXPECT_FALSE(climber->riderAI->Sprinting);
    EXPECT_NEAR(Effort(climber).zoneTo, 5.0f, ZoneTolerance) << "alone in no bunch: zone 5";
}

// Riders of the career team wait for commands. The high attack chance and the 100 left to the
// finish would set off a rider of another team.
TEST_F(RiderTactics, ACareerRiderNeverSprintsOrAttacksOnItsOwn) {
    auto mine = Racer("Mine", career, Kelm::TeamRole::RoadCaptain);
    Start();
    mine->riderAI->finishCheckRate = 0;
    mine->riderAI->doAttackChance = 100;
    mine->riderController->_distanceFromFinish = 100;
    mine->riderAI->CheckFinish();
    RunSeconds(0.1f);
    EXPECT_FALSE(mine->riderAI->Sprinting);
    EXPECT_FALSE(mine->riderAI->Attacking);
}

// Follows an attack through its three stages: the jump, the settling after 2 seconds, and an
// attack that is called off before it can settle.
TEST_F(RiderTactics, AnAttackSettlesAfterItsTimeUnlessSomethingClearedIt) {
    auto rider = Racer("R", rival);
    Start();
    Effort(rider).GoToZone(4);
    rider->riderAI->DoAttack(2, 0);
    // The zone is read after two frames, which leaves time for the attack to begin and for its new
    // zone to reach the effort.
    runtime.Step();
    runtime.Step();
    EXPECT_TRUE(rider->riderAI->Attacking);
    EXPECT_TRUE(rider->riderAI->InAttackState());
    EXPECT_NEAR(Effort(rider).zoneTo, RiderAI::ATTACK_ZONE, ZoneTolerance);
    // Just past the 2 seconds the attack ends by itself. The zone before it was 4, so the rider
    // settles at 5 and does not return to 4.
    RunSeconds(2.1f);
    EXPECT_FALSE(rider->riderAI->Attacking);
    EXPECT_NEAR(Effort(rider).zoneTo, 5.0f, ZoneTolerance) << "settles one zone above where it was";
    EXPECT_TRUE(rider->riderAI->HasAttackedRecently());

    // Above the attack zone already: one zone higher; a drop-back's zone stays in force.
    Effort(rider).GoToZone(5.5f);
    rider->riderAI->DoAttack(2, 5);
    runtime.Step();
    runtime.Step();
    EXPECT_NEAR(Effort(rider).zoneTo, 6.5f, ZoneTolerance);
    // The attack is cleared by hand while its timer is still running. Waiting 2.5 seconds passes
    // its end, and the late settling must not replace the zone 2 set in between.
    rider->riderAI->Attacking = false;
    Effort(rider).GoToZone(2);
    RunSeconds(2.5f);
    EXPECT_NEAR(Effort(rider).zoneTo, 2.0f, ZoneTolerance);
}

// The gap is the difference in time from the front: 30 seconds against 0. The chaser has no team,
// while the domestique rides for the same team as the breakaway, so they react differently to the
// same move.
TEST_F(RiderTactics, ARiderChasesAMoveThirtySecondsAhead) {
    auto breakaway = Racer("Away", rival);
    auto chaser = Racer("Chaser", nullptr);
    auto mate = Racer("Mate", rival, Kelm::TeamRole::Domestique);
    Start();
    Bunches({{breakaway, chaser, mate}});
    breakaway->riderController->_timeFromFront = 0;
    // The breakaway rides 1 unit to the side so that the chaser's change of lane can be seen. The
    // chaser has to end up within 0.1 of it.
    breakaway->riderController->roadOffset.x = 1.0f;
    for (const auto& p : {chaser, mate}) {
        p->riderController->_distanceFromFinish = 10000;
        p->riderController->_timeFromFront = 30;
        p->riderAI->checkAttackRate = 0;
    }
    runtime.Step();
    EXPECT_TRUE(chaser->riderAI->matchingPower);
    EXPECT_FLOAT_EQ(Effort(chaser).GetWPKGMultiplier(), 1.5f);
    EXPECT_NEAR(chaser->riderController->roadOffset.x, 1.0f, 0.1f + 1e-5f);
    // A domestique lets its team-mate go; so does a rider that follows no moves.
    EXPECT_FALSE(mate->riderAI->matchingPower);
    // Switching this off in mid-chase must end the chase on the next frame, not just prevent a new
    // one.
    chaser->riderAI->followsMoves = false;
    runtime.Step();
    EXPECT_FALSE(chaser->riderAI->matchingPower);
}

// The same domestique sees its captain first ahead and then behind, and each time has to hold back
// in a different way.
TEST_F(RiderTactics, TeamMatesAheadHoldADomestiqueBack) {
    const auto [captain, domestique, other] = CaptainDomestiqueAndOther();
    EXPECT_EQ(domestique->riderAI->myCaptain.Get(), captain.Get());
    EXPECT_TRUE(captain->riderAI->AmCaptain());

    // The captain is away in front.
    Bunches({{captain}, {domestique, other}});
    RunSeconds(1.1f);
    EXPECT_TRUE(domestique->riderAI->TeamMateInFrontBunch);
    EXPECT_FALSE(domestique->riderAI->LeaderBehindUs);
    // 0.4 is a lower limit than the 0.7 of a rider without such a reason, so the domestique is
    // drawn less strongly towards the riders in front.
    EXPECT_FLOAT_EQ(domestique->riderAI->MaxAttractWpkg(), 0.4f);
    EXPECT_TRUE(domestique->riderAI->StayingOutOfWind());
    // Pacing is allowed again so that it tries to set a zone; the team-mate ahead must keep the
    // result at 3.5 or below.
    domestique->riderAI->pacingUpdateRate = 0;
    RunSeconds(0.1f);
    EXPECT_LE(Effort(domestique).zoneTo, 3.5f);

    // The captain dropped behind with energy left: the domestique waits at zone 2.
    Bunches({{domestique, other}, {captain}});
    RunSeconds(1.1f);
    EXPECT_TRUE(domestique->riderAI->LeaderBehindUs);
    EXPECT_FALSE(domestique->riderAI->TeamMateInFrontBunch);
    // The zone is read back from the watts, exact to a millionth of the zone curve's span.
    EXPECT_LE(Effort(domestique).zoneTo, 2.0f + 1e-5f);
}

TEST_F(RiderTactics, PacingFollowsTheDistanceLeftOnlyWithTheAssist) {
    auto rider = Racer("R", rival);
    Start();
    rider->riderAI->pacingUpdateRate = 0;
    // Starting at zone 1 makes any pacing visible as a rise. The same short run comes first
    // without the assist and then with it, so the assist is the one difference.
    Effort(rider).GoToZone(1);
    session->pacingAssistEnabled = false;
    RunSeconds(0.1f);
    EXPECT_NEAR(Effort(rider).zoneTo, 1.0f, ZoneTolerance);
    session->pacingAssistEnabled = true;
    RunSeconds(0.1f);
    // The exact zone depends on the pacing formula, so just its range is checked: above the
    // starting zone and at most 7.
    EXPECT_GT(Effort(rider).zoneTo, 1.0f);
    EXPECT_LE(Effort(rider).zoneTo, 7.0f);
}

TEST_F(RiderTactics, GetInLineTakesTheBunchAverageAndAnEmptyBunchChangesNothing) {
    auto a = Racer("A", rival);
    auto b = Racer("B", rival);
    auto c = Racer("C", nullptr);
    Start();
    Bunches({{a, b, c}});
    b->riderController->roadOffset = {1, 0, 0};
    c->riderController->roadOffset = {2, 0, 0};
    // The rider's own place does not count in the average: the others at 1 and 2 give 1.5. For the
    // team version B is the one other rider of the team, which gives 1.
    a->riderAI->OnCommandGetInLine();
    EXPECT_FLOAT_EQ(a->riderController->roadOffset.x, 1.5f);
    a->riderAI->OnCommandGetInLineTeam();
    EXPECT_FLOAT_EQ(a->riderController->roadOffset.x, 1.0f);

    // A bunch with no riders (and no bunches at all) neither crashes nor moves anyone.
    a->riderController->roadOffset = {0.5f, 0, 0};
    // The average of an empty bunch would divide by zero, so the command has to leave the offset
    // as it is. The seconds that follow let the regular checks meet the same empty bunch.
    a->riderController->CurrentBunch = std::make_shared<const Kelm::Bunch>();
    session->SetBunches({std::make_shared<const Kelm::Bunch>()});
    a->riderAI->checkAttackRate = 0;
    a->riderAI->OnCommandGetInLine();
    RunSeconds(2.5f);
    EXPECT_FLOAT_EQ(a->riderController->roadOffset.x, 0.5f);
    // With an empty list there is no lead group to look into, and the search for a team-mate must
    // simply find nobody.
    session->SetBunches({});
    RunSeconds(1.1f);
    EXPECT_FALSE(a->riderAI->TeamMateInFrontBunch);
}

TEST_F(RiderTactics, GelsComeEveryFifteenMinutesWithoutStaffAndNeverForTheCareerTeam) {
    auto rider = Racer("R", rival);
    auto mine = Racer("Mine", career);
    Start();
    // The clock has to move on first, so that a last check at 0 lies far enough back for the next
    // one to be due.
    RunSeconds(5.1f);
    const float now = static_cast<float>(Engine::Time::TimeSinceStart());
    for (const auto& p : {rider, mine}) {
        // 901 seconds is just past the 15 minutes, which are 900. Both riders get the same times
        // and the same half-full tank, so the team is what separates them.
        p->riderAI->lastGel = now - 901;
        p->riderAI->lastGelCheck = 0;
        Effort(p).tank = 0.5f;
    }
    runtime.Step();
    EXPECT_EQ(rider->riderAI->energyGelsTaken, 1);
    // A gel adds about a sixth of a tank. The tolerance leaves room for what the rider uses up
    // during the frame.
    EXPECT_NEAR(Effort(rider).tank, 0.5f + 0.16665f, 0.01f);
    EXPECT_EQ(mine->riderAI->energyGelsTaken, 0);
}

TEST_F(RiderTactics, NoFinishTacticsBeforeTheRaceHasStarted) {
    auto rider = Racer("R", rival);
    Start();
    // Start has already started the timer, so setting it to 0 makes the session count as not
    // started again.
    session->startTime = 0;
    rider->riderAI->finishCheckRate = 0;
    rider->riderController->_distanceFromFinish = 100;
    rider->riderAI->CheckFinish();
    runtime.Step();
    EXPECT_FALSE(rider->riderAI->Sprinting);
    session->StartTimer();
    // The same call at the same distance now leads to a sprint, which shows that the missing start
    // was what held the rider back.
    rider->riderAI->CheckFinish();
    runtime.Step();
    EXPECT_TRUE(rider->riderAI->Sprinting);
}
