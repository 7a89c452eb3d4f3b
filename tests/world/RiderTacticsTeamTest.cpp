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
    auto result = std::make_shared<Kelm::RaceResult>();
    for (const std::string& id : ids) {
        Kelm::TimeResult row;
        row.riderId = id;
        result->gcResults.push_back(row);
    }
    return result;
}

}  // namespace

TEST_F(RiderTactics, TheGeneralLeadersTeamRidesForItFromTheRollOut) {
    SecondStage(GeneralClassification({"Leader", "Rival"}));
    auto other = AddTeam("other", "Other Team");
    auto leader = Racer("Leader", rival);
    auto mate = Racer("Mate", rival);
    auto captain = Racer("Captain", rival, Kelm::TeamRole::RoadCaptain);
    auto outsider = Racer("Rival", other);
    Start();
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

TEST_F(RiderTactics, AtTheRollOutTheLeaderJumpsAndItsTeamMatesPull) {
    SecondStage(GeneralClassification({"Leader"}));
    auto front = Racer("Front", nullptr);
    auto mate = Racer("Mate", rival);
    auto leader = Racer("Leader", rival);
    runtime.Step();
    session->StartTimer();
    for (const auto& p : session->players) {
        p->riderController->SetEnabled(false);
        p->riderAI->pacingUpdateRate = 1e6f;
        p->riderAI->doAttackChance = 0;
    }
    Bunches({{front, mate, leader}});
    Effort(front).GoToZone(3);
    for (const auto& p : {mate, leader})
        p->riderAI->OnCommandRaceRollout();
    RunSeconds(2.5f);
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
    captain->rider->role = Kelm::TeamRole::Domestique;
    rider->rider->role = Kelm::TeamRole::RoadCaptain;
    captain->riderAI->UpdateRidingState();
    rider->riderAI->UpdateRidingState();
    EXPECT_FALSE(captain->riderAI->StayingOutOfWind());
    EXPECT_TRUE(rider->riderAI->StayingOutOfWind());

    TimeTrial(Kelm::RaceFormat::IndividualTimeTrial);
    auto timed = Racer("T", rival);
    Start();
    EXPECT_FALSE(timed->riderAI->ReadyToStart) << "a time trial waits for the ramp";
}

TEST_F(RiderTactics, ACaptainMovesUpFromTheLastFifthOfABunchOfTwentyOrMore) {
    auto captain = Racer("Cap", rival, Kelm::TeamRole::RoadCaptain);
    std::vector<Engine::Handle<Player>> others;
    for (int i = 0; i < 19; ++i)
        others.push_back(Racer("O" + std::to_string(i), nullptr));
    Start();
    captain->riderAI->positioningUpdateRate = 0;
    const struct {
        int size;
        float multiplier;  // the fallback for a captain in no one's draft is 0.8
    } cases[] = {{19, 0.8f}, {20, 1.2f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        std::vector<Engine::Handle<Player>> bunch(others.begin(), others.begin() + c.size - 1);
        bunch.push_back(captain);
        Bunches({bunch});
        runtime.Step();
        EXPECT_FLOAT_EQ(Effort(captain).GetWPKGMultiplier(), c.multiplier);
        EXPECT_TRUE(captain->riderAI->correctingPosition);
    }
}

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
        RunSeconds(1.1f);
        EXPECT_EQ(domestique->riderAI->LeaderBehindUs, c.behind);
        EXPECT_FALSE(captain->riderAI->LeaderBehindUs) << "its own captain";
    }
}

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
        rider->riderController->CurrentBunch = nullptr;
        Bunches(c.bunches);
        RunSeconds(1.1f);
        EXPECT_EQ(rider->riderAI->TeamMateInFrontBunch, c.inFront);
    }
}

TEST_F(RiderTactics, ATeamMateWhoAttackedAheadInOurBunchEasesTheDraftPull) {
    auto rider = Racer("R", rival);
    auto mate = Racer("Mate", rival);
    auto other = Racer("Other", nullptr);
    Start();
    RunSeconds(62);  // a clock long enough for an attack a minute back
    const struct {
        const char* name;
        bool mateAhead;
        float attackedAgo;  // by the team-mate's own clock; 0 = never
        bool flag;
    } cases[] = {
        {"ahead, attacked 30 s ago", true, 30, true},
        {"ahead, attacked 61 s ago", true, 61, false},
        {"ahead, never attacked", true, 0, false},
        {"behind, attacked 30 s ago", false, 30, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Bunches({c.mateAhead ? std::vector{mate, other, rider} : std::vector{rider, other, mate}});
        RunSeconds(0.6f);
        RiderAI& m = *mate->riderAI;
        m.lastAttackStarted = c.attackedAgo > 0 ? m._timeTime - c.attackedAgo : 0;
        RunSeconds(0.6f);
        EXPECT_EQ(rider->riderAI->TeamMateAttackingInFront, c.flag);
        EXPECT_FLOAT_EQ(rider->riderAI->MaxAttractWpkg(), c.flag ? 0.3f : 0.7f);
    }
}
