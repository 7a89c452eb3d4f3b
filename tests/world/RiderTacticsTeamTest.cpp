// Team roles, captains and the team checks at fixed race situations.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "RiderTacticsFixture.h"
#include "Scripts/Content/RaceResult.h"
#include "Scripts/Content/TimeResult.h"

namespace {

// A first-stage result whose general classification is led by the first id.
std::shared_ptr<Kelm::RaceResult> GeneralClassification(const std::vector<std::string>& ids) {
    // The rows carry a rider id and no time, so their order in the list is the classification. An
    // empty list of ids gives a result without a leader.
    auto result = std::make_shared<Kelm::RaceResult>();
    for (const std::string& id : ids) {
        Kelm::TimeResult row;
        row.riderId = id;
        result->gcResults.push_back(row);
    }
    return result;
}

}  // namespace

// Follows the leader of the stored first stage into the roles, the captain of each rider and the
// choice to stay out of the wind, with a rider of another team as the contrast.
TEST_F(RiderTactics, TheGeneralLeadersTeamRidesForItFromTheRollOut) {
    // The rider called Rival is second overall but rides for the other team, so being high in the
    // classification does not make it a captain.
    SecondStage(GeneralClassification({"Leader", "Rival"}));
    auto other = AddTeam("other", "Other Team");
    auto leader = Racer("Leader", rival);
    auto mate = Racer("Mate", rival);
    auto captain = Racer("Captain", rival, Kelm::TeamRole::RoadCaptain);
    auto outsider = Racer("Rival", other);
    Start();
    // Start sets the rolledOut flag without running this step, so it is called by hand. It is what
    // looks up the leader and hands out the roles.
    for (const auto& p : {leader, mate, captain, outsider})
        p->riderAI->OnRolledOut();

    // Roles are written into the stored records: the leader captains, its free team-mates
    // work for it, a road captain of its team keeps its role, other teams are untouched.
    const struct {
        const char* id;
        Kelm::TeamRole role;
    } roles[] = {{"Leader", Kelm::TeamRole::RoadCaptain},
                 {"Mate", Kelm::TeamRole::Domestique},
                 {"Captain", Kelm::TeamRole::RoadCaptain},
                 {"Rival", Kelm::TeamRole::FreeRider}};
    for (const auto& r : roles)
        EXPECT_EQ(store->riders.Get(r.id)->role, r.role) << r.id;
    // The overall leader is known to all four riders, while it becomes captain just for its own
    // team; the outsider is left without a captain.
    for (const auto& p : {leader, mate, captain, outsider})
        EXPECT_TRUE(p->riderAI->leaderGC == leader);
    for (const auto& p : {leader, mate, captain})
        EXPECT_TRUE(p->riderAI->myCaptain == leader);
    EXPECT_FALSE(outsider->riderAI->myCaptain);
    EXPECT_TRUE(leader->riderAI->AmCaptain());
    // Known only now, the leader's captaincy keeps it out of the wind.
    EXPECT_TRUE(leader->riderAI->StayingOutOfWind());
    EXPECT_FALSE(mate->riderAI->StayingOutOfWind());
}

// The riders go through the real roll-out here, so the leader's jump and its team-mate's pull come
// from the command and not from a direct call.
TEST_F(RiderTactics, AtTheRollOutTheLeaderJumpsAndItsTeamMatesPull) {
    SecondStage(GeneralClassification({"Leader"}));
    auto front = Racer("Front", nullptr);
    auto mate = Racer("Mate", rival);
    auto leader = Racer("Leader", rival);
    // Start is not used because it would mark the riders as rolled out beforehand. Its other steps
    // are repeated: first frame, timer, controllers off, and no pacing or random attacks.
    runtime.Step();
    session->StartTimer();
    for (const auto& p : session->players) {
        p->riderController->SetEnabled(false);
        p->riderAI->pacingUpdateRate = 1e6f;
        p->riderAI->doAttackChance = 0;
    }
    Bunches({{front, mate, leader}});
    // The front rider's zone is the reference for the pull: 3 plus one gives the 4 expected of the
    // team-mate. The front rider gets no roll-out command and so keeps its zone.
    Effort(front).GoToZone(3);
    for (const auto& p : {mate, leader})
        p->riderAI->OnCommandRaceRollout();
    RunSeconds(2.5f);
    // Both reactions depend on the roll-out being complete, so the test stops here if 2.5 seconds
    // were not enough.
    ASSERT_TRUE(leader->riderAI->rolledOut);
    EXPECT_TRUE(leader->riderAI->Attacking);
    EXPECT_FALSE(mate->riderAI->Attacking);
    EXPECT_NEAR(Effort(mate).zoneTo, 4.0f, ZoneTolerance) << "one zone above the front rider";
}

TEST_F(RiderTactics, TheRidingStateFollowsTheSessionAndTheRole) {
    auto captain = Racer("Cap", rival, Kelm::TeamRole::RoadCaptain);
    auto rider = Racer("R", rival);
    Start();
    EXPECT_TRUE(captain->riderAI->ReadyToStart) << "a road race starts at once";
    EXPECT_TRUE(captain->riderAI->StayingOutOfWind());
    EXPECT_FALSE(rider->riderAI->StayingOutOfWind());
    // The roles are swapped while riding, and the state changes only once it is worked out again.
    // Code that changes a role has to call UpdateRidingState for it to take effect at once.
    captain->rider->role = Kelm::TeamRole::Domestique;
    rider->rider->role = Kelm::TeamRole::RoadCaptain;
    captain->riderAI->UpdateRidingState();
    rider->riderAI->UpdateRidingState();
    EXPECT_FALSE(captain->riderAI->StayingOutOfWind());
    EXPECT_TRUE(rider->riderAI->StayingOutOfWind());

    // The new session leaves the road riders behind, so Start now acts on the timed rider alone.
    // Starting the timer does not make that rider ready.
    TimeTrial(Kelm::RaceFormat::IndividualTimeTrial);
    auto timed = Racer("T", rival);
    Start();
    EXPECT_FALSE(timed->riderAI->ReadyToStart) << "a time trial waits for the ramp";
}

// The captain is last in both bunches and so within the last fifth each time. The size of the
// bunch is what separates the two rows.
TEST_F(RiderTactics, ACaptainMovesUpFromTheLastFifthOfABunchOfTwentyOrMore) {
    auto captain = Racer("Cap", rival, Kelm::TeamRole::RoadCaptain);
    std::vector<Engine::Handle<Player>> others;
    for (int i = 0; i < 19; ++i)
        others.push_back(Racer("O" + std::to_string(i), nullptr));
    Start();
    // At 0 the positioning check is due on each frame, so a single step per case is enough.
    captain->riderAI->positioningUpdateRate = 0;
    const struct {
        int size;
        float multiplier;  // the fallback for a captain in no one's draft is 0.8
    } cases[] = {{19, 0.8f}, {20, 1.2f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        // The captain takes one of the places, so a bunch of 19 needs 18 others and a bunch of 20
        // all 19 of them.
        std::vector<Engine::Handle<Player>> bunch(others.begin(), others.begin() + c.size - 1);
        bunch.push_back(captain);
        Bunches({bunch});
        runtime.Step();
        EXPECT_FLOAT_EQ(Effort(captain).GetWPKGMultiplier(), c.multiplier);
        // The flag is set in both rows, so it does not tell the two apart; the multiplier does,
        // with 1.2 to move up and 0.8 otherwise.
        EXPECT_TRUE(captain->riderAI->correctingPosition);
    }
}

// The order of the bunches on the road decides, not the places within one: a captain riding second
// in the same bunch is not behind.
TEST_F(RiderTactics, TheLeaderIsBehindOnlyWhenItsBunchIsFurtherBack) {
    const auto [captain, domestique, other] = CaptainDomestiqueAndOther();
    const struct {
        const char* name;
        std::vector<std::vector<Engine::Handle<Player>>> bunches;
        bool behind;
    } cases[] = {
        {"captain a bunch back", {{domestique}, {other}, {captain}}, true},
        {"same bunch", {{domestique, captain}, {other}}, false},
        {"captain ahead", {{captain}, {domestique, other}}, false},
        {"captain in no bunch", {{domestique}, {other}}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Bunches(c.bunches);
        // The team checks do not run on each frame, so each case gets a little over a second for
        // the flag to catch up with the new bunches.
        RunSeconds(1.1f);
        EXPECT_EQ(domestique->riderAI->LeaderBehindUs, c.behind);
        EXPECT_FALSE(captain->riderAI->LeaderBehindUs) << "its own captain";
    }
}

// Two places are searched: the next bunch up the road and the first one. A rider without a bunch
// has no next one, which leaves the lead group for it.
TEST_F(RiderTactics, ATeamMateAheadIsLookedForInTheBunchInFrontAndTheLeadGroup) {
    auto rider = Racer("R", rival);
    auto mate = Racer("Mate", rival);
    auto a = Racer("A", nullptr);
    auto b = Racer("B", nullptr);
    Start();
    const struct {
        const char* name;
        std::vector<std::vector<Engine::Handle<Player>>> bunches;
        bool inFront;
    } cases[] = {
        {"mate in the bunch ahead", {{mate}, {rider}}, true},
        {"mate in the lead group two bunches up", {{mate}, {a}, {rider}}, true},
        {"mate in our bunch", {{mate, rider}, {a}}, false},
        {"mate behind", {{rider}, {mate}}, false},
        {"rider in no bunch, mate in the lead group", {{mate}, {a}}, true},
        {"rider in no bunch, mate in the second bunch", {{a}, {mate}, {b}}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Bunches assigns a bunch to the riders it lists and touches no others. Without this
        // reset, the cases that leave the rider out would start with its bunch from the previous
        // case.
        rider->riderController->CurrentBunch = nullptr;
        Bunches(c.bunches);
        RunSeconds(1.1f);
        EXPECT_EQ(rider->riderAI->TeamMateInFrontBunch, c.inFront);
    }
}

// The flag needs three things at once: the same team, a place ahead in the same bunch, and an
// attack less than a minute old. Most rows break one of them.
TEST_F(RiderTactics, ATeamMateWhoAttackedAheadInOurBunchEasesTheDraftPull) {
    auto rider = Racer("R", rival);
    auto mate = Racer("Mate", rival);
    auto mate2 = Racer("Mate2", rival);
    auto other = Racer("Other", nullptr);
    auto strangers = AddTeam("strangers", "Strangers");
    auto stranger = Racer("Stranger", strangers);
    std::vector<Engine::Handle<Player>> crowd;
    for (int i = 0; i < 8; ++i)
        crowd.push_back(Racer("Crowd" + std::to_string(i), strangers));
    Start();
    RunSeconds(62);  // a clock long enough for an attack a minute back
    using Riders = std::vector<Engine::Handle<Player>>;
    // Ten riders with the team-mate first and the rider last, and eight riders of another team
    // between them. The search must not give up after a few places.
    Riders crowded{mate};
    crowded.insert(crowded.end(), crowd.begin(), crowd.end());
    crowded.push_back(rider);
    const struct {
        const char* name;
        Riders bunch;
        Engine::Handle<Player> attacker;
        float attackedAgo;  // by the attacker's own clock; 0 = never
        bool flag;
    } cases[] = {
        {"ahead, attacked 30 s ago", {mate, other, rider}, mate, 30, true},
        {"ahead, attacked 61 s ago", {mate, other, rider}, mate, 61, false},
        {"ahead, never attacked", {mate, other, rider}, mate, 0, false},
        {"behind, attacked 30 s ago", {rider, other, mate}, mate, 30, false},
        {"another team's rider ahead attacked", {stranger, mate, rider}, stranger, 30, false},
        {"the second team-mate ahead attacked", {mate, mate2, rider}, mate2, 30, true},
        {"a team-mate ahead of a crowd of other teams", crowded, mate, 30, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clearing all the timestamps keeps an attack set for one row from raising the flag in the
        // next.
        for (const auto& p : world->session->players)
            p->riderAI->lastAttackStarted = 0;
        Bunches({c.bunch});
        RunSeconds(0.6f);
        RiderAI& a = *c.attacker->riderAI;
        // The time is taken after the new bunch has had its 0.6 seconds. By the final check
        // another 0.6 have passed, so the attacks are about 30.6 and 61.6 seconds old, on either
        // side of the minute.
        a.lastAttackStarted = c.attackedAgo > 0 ? a._timeTime - c.attackedAgo : 0;
        RunSeconds(0.6f);
        EXPECT_EQ(rider->riderAI->TeamMateAttackingInFront, c.flag);
        EXPECT_FLOAT_EQ(rider->riderAI->MaxAttractWpkg(), c.flag ? 0.3f : 0.7f);
    }
}

// Compares the lookup by team with a plain loop over the same riders, so grouping must neither
// lose a rider nor change the order.
TEST_F(RiderTactics, ABunchGroupsItsRidersByTeamAsAScanOfTheBunchWould) {
    auto strangers = AddTeam("strangers", "Strangers");
    auto r1 = Racer("R1", rival);
    auto r2 = Racer("R2", rival);
    auto s1 = Racer("S1", strangers);
    auto s2 = Racer("S2", strangers);
    auto loner = Racer("Loner", nullptr);
    Start();
    using Riders = std::vector<Engine::Handle<Player>>;
    const struct {
        const char* name;
        Riders bunch;
    } shapes[] = {
        {"empty", {}},
        {"one team", {r1, r2}},
        {"teams interleaved", {s1, r1, s2, r2}},
        {"a rider without a team between", {r2, loner, r1, s1}},
        {"a missing rider", {r1, Engine::Handle<Player>(), s2}},
    };
    for (const auto& shape : shapes) {
        SCOPED_TRACE(shape.name);
        const Kelm::Bunch bunch(shape.bunch);
        // The names include one that no rider's team has, for which the result must be an empty
        // list and not an error.
        for (const std::string id : {"rival", "strangers", "nobody", ""}) {
            Riders scanned;
            // A missing rider and one without a team are skipped, so neither appears in a group.
            for (const auto& p : shape.bunch)
                if (p && p->team && p->team->id == id)
                    scanned.push_back(p);
            EXPECT_EQ(bunch.RidersOfTeam(id), scanned) << id;
        }
    }
}
