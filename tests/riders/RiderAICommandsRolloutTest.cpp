// The race roll-out as the commands carry it out: its phases, and the first move each rider
// makes once rolled out; and how long a command's target lasts against the rider's own pacing.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "RiderFixture.h"
#include "Scripts/Content/PlayerData.h"
#include "Scripts/Content/Race.h"
#include "Scripts/Content/RaceResult.h"
#include "Scripts/Content/Team.h"
#include "Scripts/Core/Vendor.h"
#include "Scripts/World/Bunch.h"
#include "Scripts/World/SessionRacing.h"
#include "Scripts/World/World.h"

using C = RiderAICommand;
using Kelm::TeamRole;

namespace {

constexpr float Tol = 0.03f;

struct RiderAICommandsRollout : RiderFixture {
    Vendor* store = nullptr;
    std::shared_ptr<Kelm::Team> blue, red;
    std::shared_ptr<Kelm::Race> stageRace;
    std::shared_ptr<Kelm::SessionRacing> session;
    Engine::Handle<GameSpline> road;

    RiderAICommandsRollout() : RiderFixture(1.0f / 20.0f) {}

    void SetUp() override {
        RiderFixture::SetUp();
        store = Vendor::Instance();
        ASSERT_NE(store, nullptr);
        blue = Team("blue");
        red = Team("red");
        road = MakeRoad({0, 0, 0}, {0, 0, 1}, 3000);
    }

    std::shared_ptr<Kelm::Team> Team(const std::string& id) {
        auto team = std::make_shared<Kelm::Team>();
        team->id = id;
        store->teams.Set(id, team);
        return team;
    }

    // A racing session of the given race; its riders get the session once they are made.
    void Begin(std::shared_ptr<Kelm::Race> race,
               Kelm::Discipline discipline = Kelm::Discipline::Road) {
        session = std::make_shared<Kelm::SessionRacing>(nullptr, nullptr, discipline,
                                                        std::vector<std::shared_ptr<Kelm::Rider>>{},
                                                        0, Kelm::Weather::Clear, std::move(race));
        session->spline = road;
        session->intensityCoeff = 1;
    }

    // The second stage of a stage race whose first stage `leaderId` leads.
    std::shared_ptr<Kelm::Race> SecondStageLedBy(const std::string& leaderId) {
        auto result = std::make_shared<Kelm::RaceResult>();
        Kelm::TimeResult row;
        row.riderId = leaderId;
        result->gcResults.push_back(row);
        store->raceResults.Set("stage-1-result", result);
        stageRace = std::make_shared<Kelm::Race>();
        stageRace->type = Kelm::RaceTypes::StageRace;
        Kelm::RaceStage first, second;
        first.resultsId = "stage-1-result";
        stageRace->stages = {first, second};
        return Kelm::Race::FromStage(stageRace->Stages()[1]);
    }

    // A rider of the session, stored so that results find it. A low FTP keeps the zone for the
    // distance under the random w/kg cap, so that zone is known.
    Engine::Handle<Player> Racer(const std::string& id, const std::shared_ptr<Kelm::Team>& team,
                                 TeamRole role = TeamRole::FreeRider) {
        Engine::Handle<Player> p = MakeRider(id, 70, 2.5f);
        p->rider->role = role;
        p->SetTeam(team);
        store->riders.Set(id, p->rider);
        Controller(p).SetupMouse(road);
        session->players.push_back(p);
        return p;
    }

    // The riders take the session: from now on their own tactics run, without pacing updates
    // or attack draws, which the tests do not look at.
    void Join() {
        runtime.Step();
        for (const auto& p : session->players) {
            RiderAI& ai = AI(p);
            ai.session = session;
            ai.sessionRacing = session;
            ai.ReadyToStart = true;
            ai.pacingUpdateRate = 1e6f;
            ai.doAttackChance = 0;
        }
    }

    void SetBunch(const std::vector<Engine::Handle<Player>>& riders) {
        auto bunch = std::make_shared<const Kelm::Bunch>(riders);
        session->SetBunches({bunch});
        for (std::size_t i = 0; i < riders.size(); ++i) {
            Controller(riders[i]).CurrentBunch.store(bunch);
            Controller(riders[i]).PositionInBunch = static_cast<int>(i);
        }
    }

    static RiderAI& AI(const Engine::Handle<Player>& p) { return *p->riderAI.Get(); }
};

TEST_F(RiderAICommandsRollout, ARoadRiderRidesToTheLineThenGoesFullGasForASecond) {
    struct Case {
        Kelm::Discipline discipline;
        bool waitsAtTheLine;
        float fullGasSeconds;
    };
    const Case cases[] = {{Kelm::Discipline::Road, true, 1},
                          {Kelm::Discipline::TimeTrial, false, 7}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.waitsAtTheLine ? "road" : "time trial");
        Begin(nullptr, k.discipline);
        session->runinLength = 100;  // the start line, in units along the road
        auto p = Racer("R", red);
        Join();
        // The controller measures the way to the start line in the world's session.
        World::Instance()->session = session;
        RiderAI& ai = AI(p);
        RiderEngine& e = Physiology(p);
        e.GoToZone(1);
        ai.OnCommand(C::RaceRollout);
        EXPECT_TRUE(ai.StartedRiding());
        RunSeconds(1.1f);  // the start waits up to a second
        EXPECT_EQ(Controller(p).breakingForce, 0.0f);
        EXPECT_EQ(ai.initialRollout, !k.waitsAtTheLine);
        if (k.waitsAtTheLine) {
            EXPECT_NEAR(e.wpkgTo, 3.0f, Tol);
            RunSeconds(1);
            EXPECT_FALSE(ai.initialRollout) << "still short of the line";
            Controller(p).MouseController()->SetDistance(101);
            RunSeconds(0.1f);
        }
        EXPECT_TRUE(ai.initialRollout);
        EXPECT_TRUE(ai.InAttackState());
        EXPECT_NEAR(e.zoneTo, 6, Tol);
        EXPECT_FALSE(ai.rolledOut);
        RunSeconds(k.fullGasSeconds + 0.1f);
        EXPECT_TRUE(ai.rolledOut);
        EXPECT_FALSE(ai.initialRollout);
        EXPECT_NEAR(e.zoneTo, ai.GetZoneForDist(0), Tol);
        World::Instance()->session.reset();
        runtime.Destroy(*p->gameObject);
        runtime.Step();
    }
}

TEST_F(RiderAICommandsRollout, TheLeadersTeamGoesToTheFrontBehindItsLeadersAttack) {
    Begin(SecondStageLedBy("Leader"));
    auto front = Racer("Front", red);  // never rolled out: its zone stays put
    auto leader = Racer("Leader", blue);
    auto mate = Racer("Mate", blue);
    auto captain = Racer("Captain", red, TeamRole::RoadCaptain);
    auto free = Racer("Free", red);
    Join();
    SetBunch({front, captain, free, mate, leader});
    Physiology(front).GoToZone(3);

    // Each rider's target in the frame it rolled out, beside the zone for its distance then.
    struct Seen {
        Engine::Handle<Player> rider;
        float zone = 0, zoneForDist = 0;
        bool seen = false;
    };
    std::vector<Seen> seen;
    for (const auto& p : {leader, mate, captain, free}) {
        AI(p).OnCommand(C::RaceRollout);
        seen.push_back({p});
    }
    for (int frame = 0; frame < 60; ++frame) {
        runtime.Step();
        for (Seen& s : seen)
            if (!s.seen && AI(s.rider).rolledOut) {
                s.seen = true;
                s.zone = Physiology(s.rider).zoneTo;
                s.zoneForDist = AI(s.rider).GetZoneForDist(0);
            }
    }
    for (const Seen& s : seen)
        ASSERT_TRUE(s.seen) << s.rider->rider->id;

    EXPECT_EQ(AI(leader).leaderGC, leader);
    EXPECT_EQ(leader->rider->role, TeamRole::RoadCaptain);
    // Its attack takes the zone it rolled out at: one above that when higher than the attack's.
    EXPECT_NEAR(seen[0].zone, seen[0].zoneForDist, Tol);
    EXPECT_TRUE(AI(leader).Attacking);
    EXPECT_NEAR(Physiology(leader).zoneTo, std::max(6.4f, seen[0].zoneForDist + 1), Tol);
    EXPECT_GT(AI(leader).lastCommandIssued, 0);

    // The team-mate became a domestique and pushes one zone above the bunch's front rider.
    EXPECT_EQ(mate->rider->role, TeamRole::Domestique);
    EXPECT_EQ(AI(mate).myCaptain, leader);
    EXPECT_FALSE(AI(mate).Attacking);
    EXPECT_NEAR(seen[1].zone, 4, Tol);
    EXPECT_NEAR(Physiology(mate).zoneTo, 4, Tol);

    // Another team's captain eases just below its zone; a free rider keeps it.
    EXPECT_NEAR(seen[2].zone, seen[2].zoneForDist - 0.1f, Tol);
    EXPECT_NEAR(seen[3].zone, seen[3].zoneForDist, Tol);
    EXPECT_FALSE(AI(captain).Attacking);
}

TEST_F(RiderAICommandsRollout, ACareerRidersCommandOutlastsItsPacingButARivalsDoesNot) {
    if (!store->myPlayerData)
        store->myPlayerData = std::make_shared<Kelm::PlayerData>();
    store->myPlayerData->id = 1;
    store->myPlayerData->campaign.teamId = "blue";
    Begin(nullptr);
    auto mine = Racer("Mine", blue);
    auto rival = Racer("Rival", red);
    Join();
    for (const auto& p : {mine, rival}) {
        AI(p).rolledOut = true;
        AI(p).pacingUpdateRate = 1;
        AI(p).OnCommand(C::Zone1);
    }
    RunSeconds(3);
    EXPECT_NEAR(Physiology(mine).zoneTo, 1.5f, Tol);
    EXPECT_NEAR(Physiology(rival).zoneTo, AI(rival).GetZoneForDist(0), 0.1f);
    EXPECT_GT(Physiology(rival).zoneTo, 2);
}

}  // namespace
