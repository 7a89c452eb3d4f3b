// Attacks for points and at random, the red zone, time-trial drift and training companions at
// fixed race situations.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "RiderTacticsFixture.h"
#include "Scripts/Content/PointsResult.h"
#include "Scripts/Content/RaceResult.h"
#include "Scripts/World/SessionTraining.h"

namespace {

using Type = Kelm::RiderDisciplineType;

// Gives the record the build of a pure sprinter or a pure climber.
void Build(Kelm::Rider& rider, Type type) {
    // Both builds start from the same 0.2 in four stats, so one stat at 0.9 and the weight are all
    // that separate them: 80 with sprint for a sprinter, 60 with climb for any other type. The
    // values go straight into the rider's record, so apply a build before running the frames that
    // should react to it.
    rider.stats.sprint = rider.stats.climb = rider.stats.punchy = rider.stats.timeTrial = 0.2f;
    if (type == Type::Sprinter) {
        rider.weight = 80;
        rider.stats.sprint = 0.9f;
    } else {
        rider.weight = 60;
        rider.stats.climb = 0.9f;
    }
}

// The timestamp and the flag are needed together: lastAttackDone stays 0 until an attack of this
// kind is made, and Attacking shows that it is still under way. Ask soon after the move, because
// the flag drops when the attack's time is up.
bool WentForTheLine(const Engine::Handle<Player>& p) {
    return p->riderAI->lastAttackDone > 0 && p->riderAI->Attacking;
}

}  // namespace

// Six team-mates stand at the same spot before the line, so their place in the stored stage 1
// points is the one thing that can split them. The sprint and mountains classifications are run
// through the same steps, one after the other.
TEST_F(RiderTactics, OnAStagesSecondDayOnlyTheTopFiveOfTheClassificationGoForTheLine) {
    const struct {
        const char* name;
        bool kom;
        // Control points are 100 apart, so point 3 lies at 300. The sprinters wait 100 units
        // before their line, the climbers 30 before theirs.
        float placeAt;  // the line is at 300
    } cases[] = {{"sprint line", false, 200}, {"mountains line", true, 270}};
    int round = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The round number goes into the rider ids because both cases share one store; without it
        // the second case would reuse the ids of the first.
        const std::string tag = std::to_string(++round);
        auto result = std::make_shared<Kelm::RaceResult>();
        std::vector<std::string> ids;
        for (int place = 1; place <= 6; ++place) {
            ids.push_back("P" + std::to_string(place) + "-" + tag);
            // Points fall from 9 for place 1 to 4 for place 6, so the order of the rows and the
            // order by points agree.
            Kelm::PointsResult row(static_cast<float>(10 - place));
            row.riderId = ids.back();
            (c.kom ? result->mountainsResults : result->sprintResults).push_back(row);
        }
        // The new session has to exist before the riders are made, since Racer adds each rider to
        // the world's current session. The line control point is likewise stored in that new
        // session.
        SecondStage(result);
        RoadWithLine(3, c.kom);
        std::vector<Engine::Handle<Player>> riders;
        for (const std::string& id : ids)
            riders.push_back(OnRoad(id, rival));
        // Standing decides, not build: the leader of the classification is built for the
        // other line.
        Build(*riders[0]->rider, c.kom ? Type::Sprinter : Type::Climber);
        // Placing comes after Start because its first frame still runs with the controllers
        // enabled. From then on the riders are held at speed 0, so they cannot roll over the line
        // while the seconds run.
        Start();
        for (const auto& p : riders)
            PlaceAt(p, c.placeAt);
        RunSeconds(1.1f);
        // The index counts from 0: indices 0 to 4 are places 1 to 5 and must go, index 5 is place
        // 6 and must stay.
        for (std::size_t i = 0; i < riders.size(); ++i)
            EXPECT_EQ(WentForTheLine(riders[i]), i < 5) << "place " << i + 1;
    }
}

// A one-day race has no earlier result to read a standing from, so the build picks the candidates
// and a random draw thins them out. Both builds stand at the same distance, which leaves build as
// the difference between the groups.
TEST_F(RiderTactics, WithoutAPreviousStageSomeRidersOfTheRightBuildGoForTheLine) {
    const struct {
        const char* name;
        bool kom;
        float placeAt;
        Type goes, staysPut;
    } cases[] = {{"sprint line", false, 200, Type::Sprinter, Type::Climber},
                 {"mountains line", true, 270, Type::Climber, Type::Sprinter}};
    // With a chance of 0.4 about 8 of 20 would go. A group this large makes none or all of them
    // going very unlikely; a much smaller one could fail after a harmless change in the order of
    // the draws.
    constexpr int PerBuild = 20;
    int round = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string tag = std::to_string(++round);
        // A fresh race per case replaces the session, so the riders and the line of the previous
        // case take no part in this one.
        Race(AddRace("classic" + tag, "Classic"));
        RoadWithLine(3, c.kom);
        std::vector<Engine::Handle<Player>> going, staying;
        for (int i = 0; i < PerBuild; ++i) {
            going.push_back(OnRoad("G" + std::to_string(i) + "-" + tag, rival));
            staying.push_back(OnRoad("S" + std::to_string(i) + "-" + tag, rival));
            Build(*going.back()->rider, c.goes);
            Build(*staying.back()->rider, c.staysPut);
            // The type is derived from the stats and weight, not stored by Build. Stopping here
            // keeps a change in that derivation from showing up later as a puzzling count of
            // attackers.
            ASSERT_EQ(going.back()->rider->DisciplineType(), c.goes);
            ASSERT_EQ(staying.back()->rider->DisciplineType(), c.staysPut);
        }
        Start();
        for (const auto& p : going)
            PlaceAt(p, c.placeAt);
        for (const auto& p : staying)
            PlaceAt(p, c.placeAt);
        RunSeconds(1.1f);
        int went = 0;
        for (const auto& p : going)
            went += WentForTheLine(p) ? 1 : 0;
        // A draw below 0.4 for each: some go, not all (the seeded draws make this fixed).
        EXPECT_GT(went, 0);
        // Both bounds are strict: 0 would mean that the draw never succeeds, 20 that there is no
        // draw at all.
        EXPECT_LT(went, PerBuild);
        for (const auto& p : staying)
            EXPECT_FALSE(WentForTheLine(p));
    }
}

// The draw is called directly with a chosen r, so no random number is involved and both boundaries
// can be hit exactly. The first three rows test r against the chance, the last two test the pause.
TEST_F(RiderTactics, TheAttackDrawTakesTheChanceInclusivelyAndThePauseExclusively) {
    auto rider = Racer("R", rival);
    Start();
    RiderAI& ai = *rider->riderAI;
    const struct {
        float r, chance, multiplier, lastAttackDone;
        bool goes;
    } cases[] = {
        {2.0f, 2.0f, 1, 0, true},      // r equal to the chance
        {2.5f, 2.0f, 1, 0, false},     // above it
        {4.0f, 2.0f, 2, 0, true},      // the multiplier scales the chance
        {1.0f, 2.0f, 1, 40, false},    // the last drawn attack exactly the pause ago
        {1.0f, 2.0f, 1, 39.5f, true},  // just longer ago
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "r " << c.r << " last " << c.lastAttackDone);
        // With the clock at 100 and a pause of 60, a last attack at 40 is exactly 60 ago and still
        // blocks; one at 39.5 is 60.5 ago and lets the draw through. A value of 0 is 100 ago, well
        // past the pause.
        ai._timeTime = 100;
        ai.doAttackPotentialRate = 60;
        ai.doAttackChance = c.chance;
        // The limit is chance times multiplier: 2 times 2 gives 4, which an r of 4 just meets. All
        // inputs are set again for each row, so no row depends on the one before.
        ai.AttackChanceMultiplier = c.multiplier;
        ai.lastAttackDone = c.lastAttackDone;
        EXPECT_EQ(ai.AttackDrawGoes(c.r), c.goes);
    }
}

// All three riders get the same high chance, so role and distance alone decide who attacks.
TEST_F(RiderTactics, TheAttackDrawIsForFreeRidersAndCaptainsAwayFromTheLine) {
    auto free = Racer("Free", rival);
    auto domestique = Racer("Dom", rival, Kelm::TeamRole::Domestique);
    auto late = Racer("Late", rival);
    Start();
    // Start sets the chance to 0 and the distance to 20000 for the whole session, so both have to
    // be changed after it.
    for (const auto& p : {free, domestique, late})
        p->riderAI->doAttackChance = 100;
    late->riderController->_distanceFromFinish = 799;
    RunSeconds(10.1f);
    EXPECT_TRUE(free->riderAI->Attacking);
    EXPECT_GT(free->riderAI->lastAttackDone, 0);
    EXPECT_FALSE(domestique->riderAI->Attacking);
    EXPECT_FALSE(late->riderAI->Attacking);
}

// The rider is given every reason to move at once: a sprinter's build near the sprint line, a
// rider 30 seconds up the road, and a high attack chance. The net zone of 7.5 has to overrule them
// all.
TEST_F(RiderTactics, ARiderInTheRedZoneMakesNoNewMoves) {
    RoadWithLine(3, false);
    auto front = OnRoad("Front", nullptr);
    auto red = OnRoad("Red", nullptr);
    Build(*red->rider, Type::Sprinter);
    Start();
    Bunches({{front, red}});
    PlaceAt(front, 200);
    PlaceAt(red, 200);
    red->riderController->_timeFromFront = 30;  // a move to follow
    red->riderAI->doAttackChance = 100;
    // A rate of 0 makes the check for moves due on each frame, so the absence of a reaction is not
    // just a check that had no turn yet.
    red->riderAI->checkAttackRate = 0;
    Effort(red).netZone = 7.5f;
    // This confirms that 7.5 really counts as the red zone. Otherwise the expectations below could
    // hold for some unrelated reason.
    ASSERT_TRUE(red->riderAI->InAttackState());
    RunSeconds(10.1f);
    EXPECT_FALSE(red->riderAI->Attacking);
    EXPECT_EQ(red->riderAI->lastAttackDone, 0) << "no attack draw, no point sprint";
    EXPECT_FALSE(red->riderAI->matchingPower);
    EXPECT_FLOAT_EQ(Effort(red).GetWPKGMultiplier(), 1.0f) << "no following, no positioning";

    // In a time trial the red zone is only hard riding.
    TimeTrial(Kelm::RaceFormat::IndividualTimeTrial);
    // The rider is made after the switch so that it belongs to the time trial session and is
    // identified with that discipline. The same net zone of 7.5 then no longer counts as an attack
    // state.
    auto timed = Racer("T", nullptr);
    Start();
    Effort(timed).netZone = 7.5f;
    EXPECT_FALSE(timed->riderAI->InAttackState());
}

// The attack lasts 10 seconds and the checks come after about 1.1, so it is still running when
// pacing gets its chance to change the zone.
TEST_F(RiderTactics, PacingLeavesAnAttackAtItsOwnZone) {
    auto rider = Racer("R", rival);
    Start();
    session->pacingAssistEnabled = true;
    Effort(rider).GoToZone(4);
    rider->riderAI->DoAttack(10, 0);
    RunSeconds(0.1f);
    // Pacing is held back by Start's huge interval until the attack has begun, then allowed on
    // each frame. A full second of pacing must leave the attack zone alone.
    rider->riderAI->pacingUpdateRate = 0;
    RunSeconds(1);
    EXPECT_TRUE(rider->riderAI->Attacking);
    EXPECT_NEAR(Effort(rider).zoneTo, RiderAI::ATTACK_ZONE, ZoneTolerance);
}

// The race format decides, not the discipline: the last row rides against the clock in a road
// format and must not drift. In a team time trial the team of the closest rider matters as well.
TEST_F(RiderTactics, InTimeTrialsRidersDriftOutOfOtherTeamsDraftOnly) {
    const struct {
        const char* name;
        Kelm::RaceFormat format;
        Kelm::Discipline discipline;
        bool closestIsTeamMate, hasClosest;
        bool drifts;
    } cases[] = {
        {"individual", Kelm::RaceFormat::IndividualTimeTrial, Kelm::Discipline::TimeTrial, false,
         true, true},
        {"team, rider of another team", Kelm::RaceFormat::TeamTimeTrial,
         Kelm::Discipline::TimeTrial, false, true, true},
        {"team, team-mate", Kelm::RaceFormat::TeamTimeTrial, Kelm::Discipline::TimeTrial, true,
         true, false},
        {"individual, nobody close", Kelm::RaceFormat::IndividualTimeTrial,
         Kelm::Discipline::TimeTrial, false, false, false},
        {"road race", Kelm::RaceFormat::Road, Kelm::Discipline::Road, false, true, false},
        {"road format against the clock", Kelm::RaceFormat::Road, Kelm::Discipline::TimeTrial,
         false, true, false},
    };
    int round = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string tag = std::to_string(++round);
        auto race = AddRace("race" + tag, "Race");
        race->format = c.format;
        Race(race, c.discipline);
        auto rider = Racer("R" + tag, rival);
        auto near = Racer("N" + tag, c.closestIsTeamMate ? rival : career);
        Start();
        // The road heads east: the drift is still across it.
        rider->transform->SetRotation(Engine::Quaternion::Euler(0, 90, 0));
        RiderController& lane = *rider->riderController;
        // The closest rider is set by hand, which works because the disabled controllers no longer
        // search for one themselves.
        if (c.hasClosest)
            lane.closestRider = near;
        // A coefficient of 1 gives the drift its direction to the right. Half a second then moves
        // the rider 1 unit, a rate of 2 units per second.
        rider->riderAI->avoidDraftCoeff = 1;
        RunSeconds(0.5f);
        EXPECT_NEAR(lane.roadOffset.x, c.drifts ? 1.0f : 0.0f, 0.05f);
        // The offset is measured relative to the road, so a rider turned by 90 degrees still
        // drifts in x. A drift worked out in world axes would show up in z here.
        EXPECT_FLOAT_EQ(lane.roadOffset.z, 0.0f);
    }
}

TEST_F(RiderTactics, TheTimeTrialDriftTurnsAtTheRoadsEdgesAndNeedsADirection) {
    TimeTrial(Kelm::RaceFormat::IndividualTimeTrial);
    auto rider = Racer("R", rival);
    auto near = Racer("N", career);
    Start();
    RiderController& lane = *rider->riderController;
    lane.closestRider = near;
    // A new rider has no direction: it stays in its lane.
    RunSeconds(0.5f);
    // The closest rider is there and the format fits, so the missing direction is what keeps the
    // offset at 0.
    EXPECT_FLOAT_EQ(lane.roadOffset.x, 0.0f);
    // Past 0.475 road widths to the right it turns left (and the lane clamp takes it in).
    lane.roadOffset.x = 0.48f * World::RoadWidth;
    // One frame is enough for the turn, as 0.48 road widths is beyond the 0.475 limit.
    runtime.Step();
    EXPECT_EQ(rider->riderAI->avoidDraftCoeff, -1);
    // The starting point is read after the turn, because the clamp may already have moved the
    // rider. A quarter of a second at 2 units per second then takes it 0.5 to the left.
    const float x = lane.roadOffset.x;
    RunSeconds(0.25f);
    EXPECT_NEAR(lane.roadOffset.x, x - 0.5f, 0.05f);
    lane.roadOffset.x = -0.48f * World::RoadWidth;
    runtime.Step();
    EXPECT_EQ(rider->riderAI->avoidDraftCoeff, 1);
}

// Puts the user and one companion into a training session in place of the road race. The fixture's
// own session member still points at the road race, so these tests go through training.
struct TrainingCompanions : RiderTactics {
    std::shared_ptr<Kelm::SessionTraining> training;
    Engine::Handle<Player> me, companion;

    void SetUp() override {
        RiderTactics::SetUp();
        auto map = store->maps.Get("testmap");
        training = std::make_shared<Kelm::SessionTraining>(
            nullptr, map, map->routes.Get("loop"), Kelm::Discipline::Road,
            std::vector<std::shared_ptr<Kelm::Rider>>{}, 32400.0f, Kelm::Weather::Clear);
        // The session is swapped before the riders are made, since Racer and Start both work on
        // the world's session. The user's rider is also named before Start, which already runs a
        // frame.
        world->session = training;
        me = Racer("Me", career);
        companion = Racer("Companion", nullptr);
        companion->rider->cadence = 85;
        training->myPlayer = me;
        Start();
        // Start has just set this interval to a million, so the line must follow it. At 0 the
        // companion's pacing runs on each frame.
        companion->riderAI->pacingUpdateRate = 0;
    }
};

TEST_F(TrainingCompanions, WithoutAWorkoutTheyFollowTheUsersZoneEveryFrame) {
    // Two different zones in turn show that the companion keeps following, rather than copying the
    // user's zone once.
    for (const float zone : {3.3f, 4.1f}) {
        Effort(me).netZone = zone;
        runtime.Step();
        EXPECT_NEAR(Effort(companion).zoneTo, zone, ZoneTolerance);
    }
    // With no block to set a cadence, the companion rides at the 85 from its own record.
    EXPECT_FLOAT_EQ(companion->riderController->cadence, 85);
}

TEST_F(TrainingCompanions, AWorkoutBlockSetsZoneAndCadenceExceptRightAfterACommand) {
    Kelm::WorkoutBlock block;
    block.zone = 2.5f;
    block.cadence = 70;
    training->currentWorkoutBlock = block;
    // One frame is enough for the block to take over: its cadence of 70 replaces the companion's
    // own 85, and its zone is used instead of the user's.
    runtime.Step();
    EXPECT_NEAR(Effort(companion).zoneTo, 2.5f, ZoneTolerance);
    EXPECT_FLOAT_EQ(companion->riderController->cadence, 70);

    companion->riderAI->OnCommand(RiderAICommand::Zone5);
    // A command outranks the block for about 30 seconds. After 29 it still holds, and the further
    // 1.5 bring the total to 30.5, when the block is back in charge.
    RunSeconds(29);
    ASSERT_GT(companion->riderAI->lastCommandIssued, 0);
    EXPECT_NEAR(Effort(companion).zoneTo, 5.25f, ZoneTolerance) << "the command holds";
    RunSeconds(1.5f);
    EXPECT_NEAR(Effort(companion).zoneTo, 2.5f, ZoneTolerance) << "the block again";
}
