#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "RiderFixture.h"
#include "Scripts/Content/Team.h"
#include "Scripts/World/Bunch.h"
#include "Scripts/World/SessionRacing.h"

using C = RiderAICommand;
using Engine::Vector3;

namespace {

constexpr float StartZone = 4.0f;
// Targets pass through the zone curve's w/kg table, which keeps about 1/128 of a zone.
constexpr float Tol = 0.03f;

// Three rolled-out riders of one team and one of another, on one road, in a race session
// with all four in one bunch: B at the front, then A, C and D.
struct RiderAICommands : RiderFixture {
    Engine::Handle<Player> a, b, c, d;
    std::shared_ptr<Kelm::SessionRacing> session;
    std::shared_ptr<Kelm::Team> team, other;

    // Routines of many seconds: longer frames keep the tests quick.
    RiderAICommands() : RiderFixture(1.0f / 20.0f) {}

    void SetUp() override {
        RiderFixture::SetUp();
        team = std::make_shared<Kelm::Team>();
        team->id = "blue";
        other = std::make_shared<Kelm::Team>();
        other->id = "red";
        a = MakeRider("A");
        b = MakeRider("B");
        c = MakeRider("C");
        d = MakeRider("D");
        runtime.Step();  // the components start
        session = std::make_shared<Kelm::SessionRacing>(nullptr, nullptr, Kelm::Discipline::Road,
                                                        std::vector<std::shared_ptr<Kelm::Rider>>{},
                                                        0, Kelm::Weather::Clear, nullptr);
        session->spline = MakeRoad({0, 0, 0}, {0, 0, 1}, 2000);
        session->players = {a, b, c, d};
        for (const auto& p : session->players) {
            p->SetTeam(p == d ? other : team);
            Controller(p).SetCurrentSpline(session->spline);
            RiderAI& ai = AI(p);
            // Only the racing link: without `session` the rider's own tactics stay out of the
            // way, so each command's effect is seen alone.
            ai.sessionRacing = session;
            ai.rolledOut = true;
            Physiology(p).GoToZone(StartZone);
        }
        SetBunch({b, a, c, d});
        Controller(b).roadOffset = {1, 0, 0};
        Controller(c).roadOffset = {2, 0, 0};
        Controller(d).roadOffset = {0.9f, 0, 0};
    }

    static RiderAI& AI(const Engine::Handle<Player>& p) { return *p->riderAI.Get(); }

    void SetBunch(std::vector<Engine::Handle<Player>> riders) {
        auto bunch = std::make_shared<const Kelm::Bunch>(riders);
        session->SetBunches({bunch});
        for (const auto& p : riders)
            Controller(p).CurrentBunch.store(bunch);
    }

    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            runtime.Step();
    }
};

TEST_F(RiderAICommands, EachCommandSetsEffortFollowingAndLane) {
    const float nan = std::nanf("");
    struct Case {
        C command;
        float zone;         // target zone afterwards; NaN: unchanged w/kg scaled by `pace`
        float pace;         // target w/kg factor when zone is NaN
        bool followsAfter;  // riders start following moves
        bool windAfter;     // staying out of the wind afterwards
        float laneX;        // NaN: a jump of 2.5 either way (attacks); else the lane
    };
    const float inLine = (1 + 2 + 0.9f) / 3.0f;  // the others' mean lane
    const Case cases[] = {
        {C::Attack5, 6.4f, 1, true, false, nan},
        {C::Attack10, 6.4f, 1, true, false, nan},
        {C::Attack20, 6.4f, 1, true, false, nan},
        {C::SprintFullGas, 7, 1, false, false, nan},
        {C::FollowMoves, StartZone, 1, true, false, 0},
        {C::DontFollowMoves, StartZone, 1, false, false, 0},
        {C::IncreasePace5, nan, 1.05f, true, false, 0},
        {C::IncreasePace10, nan, 1.1f, true, false, 0},
        {C::IncreasePace20, nan, 1.2f, true, false, 0},
        {C::DecreasePace5, nan, 0.95f, true, false, 0},
        {C::DecreasePace10, nan, 0.9f, true, false, 0},
        {C::DecreasePace20, nan, 0.8f, true, false, 0},
        {C::Zone1, 1.5f, 1, true, false, 0},
        {C::Zone2, 2.25f, 1, true, false, 0},
        {C::Zone3, 3.25f, 1, true, false, 0},
        {C::Zone4, 4.25f, 1, true, false, 0},
        {C::Zone5, 5.25f, 1, true, false, 0},
        {C::Zone6, 6, 1, false, false, 0},
        {C::GetInLine, StartZone, 1, true, false, inLine},
        {C::StayOutOfWind, StartZone, 1, true, true, inLine},
        {C::AllowInWind, StartZone, 1, true, false, 0},
        {C::DropBack, 1.5f, 1, false, false, 0},
    };
    RiderAI& ai = AI(a);
    RiderEngine& e = Physiology(a);
    for (const Case& k : cases) {
        const std::string name(*EnumName(k.command));
        ai.followsMoves = true;
        ai._stayingOutOfWind = k.command == C::AllowInWind;
        ai.Attacking = false;
        Controller(a).roadOffset = Vector3::zero;
        Controller(b).roadOffset = {1, 0, 0};
        Controller(c).roadOffset = {2, 0, 0};
        Controller(d).roadOffset = {0.9f, 0, 0};
        e.GoToZone(StartZone);
        const float wpkg = e.wpkgTo;
        ai.OnCommand(k.command);
        Frames(1);
        // The four riders stand on one spot, so avoidance moves the lanes a little each frame.
        if (!std::isnan(k.laneX))
            EXPECT_NEAR(Controller(a).roadOffset.x, k.laneX, 0.3f) << name;
        Frames(2);
        if (std::isnan(k.zone))
            EXPECT_NEAR(e.wpkgTo, wpkg * k.pace, Tol) << name;
        else
            EXPECT_NEAR(e.zoneTo, k.zone, Tol) << name;
        EXPECT_EQ(ai.followsMoves, k.followsAfter) << name;
        EXPECT_EQ(ai._stayingOutOfWind, k.windAfter) << name;
        // An attack jumps out of the wheel as far as the road allows.
        if (std::isnan(k.laneX))
            EXPECT_GT(std::abs(Controller(a).roadOffset.x), 1.2f) << name;
        EXPECT_GT(ai.lastCommandIssued, 0) << name;
        ai.StopAllRoutines();
    }
}

TEST_F(RiderAICommands, AHandlerIsReachedByItsMessageName) {
    a->gameObject->SendMessage("OnCommandZone3");
    EXPECT_NEAR(Physiology(a).zoneTo, 3.25f, Tol);
    a->gameObject->SendMessage("OnCommandIncreasePace5");
    EXPECT_NEAR(Physiology(a).wpkgTo, a->rider->ZoneToWPKG(3.25f) * 1.05f, Tol);
}

TEST_F(RiderAICommands, CommandsWaitForTheRolloutExceptTheRollouts) {
    RiderAI& ai = AI(a);
    ai.rolledOut = false;
    ai.OnCommand(C::Attack10);
    Frames(10);
    EXPECT_NEAR(Physiology(a).zoneTo, StartZone, Tol);
    EXPECT_EQ(ai.lastCommandIssued, 0);

    ai.OnCommand(C::RaceRollout);
    Frames(1);
    EXPECT_TRUE(ai.StartedRiding());

    // Everything pending is carried out in the first frame after the roll-out.
    ai.OnCommand(C::DontFollowMoves);
    Frames(2);
    EXPECT_TRUE(ai.followsMoves);
    ai.rolledOut = true;  // the roll-out ends
    Frames(1);
    EXPECT_FALSE(ai.followsMoves);
    EXPECT_GT(ai.lastCommandIssued, 0);
    Frames(2);  // the attack takes its zone a frame after it starts
    EXPECT_NEAR(Physiology(a).zoneTo, 6.4f, Tol);
}

TEST_F(RiderAICommands, AFinishedRiderTakesNoCommand) {
    RiderAI& ai = AI(a);
    ai.finished = true;
    ai.OnCommand(C::Zone2);
    Frames(3);
    EXPECT_NEAR(Physiology(a).zoneTo, StartZone, Tol);
    EXPECT_EQ(ai.lastCommandIssued, 0);

    // Given before the roll-out, then the rider finishes while it waits: dropped as well.
    ai.finished = false;
    ai.rolledOut = false;
    ai.OnCommand(C::Zone2);
    Frames(2);
    ai.finished = true;
    ai.rolledOut = true;
    Frames(3);
    EXPECT_NEAR(Physiology(a).zoneTo, StartZone, Tol);
    EXPECT_EQ(ai.lastCommandIssued, 0);
}

TEST_F(RiderAICommands, APendingCommandDiesWithItsRider) {
    AI(a).rolledOut = false;
    AI(a).OnCommand(C::Attack20);
    AI(a).OnCommand(C::DropBack);
    runtime.Destroy(*a->gameObject);
    Frames(2);
    EXPECT_FALSE(a);
    Frames(5);  // nothing left runs on the destroyed rider
}

TEST_F(RiderAICommands, ADoubleTapAppliesOnce) {
    RiderEngine& e = Physiology(a);
    const float wpkg = e.wpkgTo;
    AI(a).OnCommand(C::IncreasePace10);
    AI(a).OnCommand(C::IncreasePace10);
    Frames(2);
    EXPECT_NEAR(e.wpkgTo, wpkg * 1.1f, Tol);
    AI(a).OnCommand(C::IncreasePace10);  // a later frame: a new command
    Frames(2);
    EXPECT_NEAR(e.wpkgTo, wpkg * 1.1f * 1.1f, Tol);
}

TEST_F(RiderAICommands, AnAttackSettlesOneZoneAboveTheOldTarget) {
    struct Case {
        C command;
        float from, attack, settle;
        float seconds;
    };
    const Case cases[] = {
        {C::Attack5, 4, 6.4f, 5, 5},
        // Above the attack zone: one higher, as far as the zone curve goes; settles at most at 6.
        {C::Attack10, 6.5f, 7, 6, 10},
        {C::SprintFullGas, 3, 7, 4, 30},
    };
    RiderAI& ai = AI(a);
    RiderEngine& e = Physiology(a);
    for (const Case& k : cases) {
        const std::string name(*EnumName(k.command));
        e.GoToZone(k.from);
        ai.OnCommand(k.command);
        RunSeconds(k.seconds - 0.5f);
        EXPECT_NEAR(e.zoneTo, k.attack, Tol) << name;
        EXPECT_TRUE(ai.Attacking) << name;
        RunSeconds(1);
        EXPECT_NEAR(e.zoneTo, k.settle, Tol) << name;
        EXPECT_FALSE(ai.Attacking) << name;
    }
}

TEST_F(RiderAICommands, ADropBackEndsARunningAttackAndSettlesWhenThePlaceChanges) {
    RiderAI& ai = AI(a);
    RiderEngine& e = Physiology(a);
    Controller(a).positionOnRoad = 2;
    ai.OnCommand(C::Attack20);
    RunSeconds(1);
    ai.OnCommand(C::DropBack);
    RunSeconds(1);
    EXPECT_FALSE(ai.Attacking);
    EXPECT_NEAR(e.zoneTo, 1.5f, Tol);
    RunSeconds(7);  // one check passed, the place still the same
    EXPECT_NEAR(e.zoneTo, 1.5f, Tol);
    Controller(a).positionOnRoad = 9;
    RunSeconds(3);
    EXPECT_NEAR(e.zoneTo, 6.4f - 0.1f, Tol);  // the target when the drop-back began
    RunSeconds(25);                           // the stopped attack does not come back to settle
    EXPECT_NEAR(e.zoneTo, 6.3f, Tol);
}

TEST_F(RiderAICommands, ASecondDropBackReplacesTheFirst) {
    RiderEngine& e = Physiology(a);
    AI(a).OnCommand(C::DropBack);
    RunSeconds(1);
    AI(a).OnCommand(C::DropBack);
    RunSeconds(1);
    Controller(a).positionOnRoad = 5;
    RunSeconds(6);
    EXPECT_NEAR(e.zoneTo, 1.4f, Tol);
}

TEST_F(RiderAICommands, SetPaceFrontPushesUntilTheFrontOrTwentySeconds) {
    RiderEngine& e = Physiology(a);
    Physiology(b).GoToZone(3);
    AI(a).OnCommand(C::SetPaceFront);
    RunSeconds(1);
    EXPECT_NEAR(e.zoneTo, 4, Tol);                        // the front rider's zone + 1
    EXPECT_NEAR(Controller(a).roadOffset.x, 1.3f, 0.6f);  // in line first
    RunSeconds(20);
    EXPECT_NEAR(e.zoneTo, 3.1f, Tol);

    // Reaching the front ends it early.
    AI(c).OnCommand(C::SetPaceFront);
    RunSeconds(2);
    EXPECT_NEAR(Physiology(c).zoneTo, 4, Tol);
    SetBunch({c, b, a, d});
    RunSeconds(0.5f);
    EXPECT_NEAR(Physiology(c).zoneTo, 3.1f, Tol);

    // The front rider only logs a warning.
    Physiology(c).GoToZone(2);
    AI(c).OnCommand(C::SetPaceFront);
    RunSeconds(2);
    EXPECT_NEAR(Physiology(c).zoneTo, 2, Tol);
}

TEST_F(RiderAICommands, MakeCaptainReplacesTheTeamsCaptain) {
    // Roles are handed out among the riders on the session's course.
    for (const auto& p : session->players)
        AI(p).session = session;
    a->rider->role = Kelm::TeamRole::RoadCaptain;
    d->rider->role = Kelm::TeamRole::RoadCaptain;  // of the other team: left alone
    AI(b).OnCommand(C::MakeCaptain);
    Frames(2);
    EXPECT_EQ(a->rider->role, Kelm::TeamRole::Domestique);
    EXPECT_EQ(b->rider->role, Kelm::TeamRole::RoadCaptain);
    EXPECT_EQ(d->rider->role, Kelm::TeamRole::RoadCaptain);
    for (const auto& p : {a, b, c})
        EXPECT_EQ(AI(p).myCaptain, b) << p->rider->id;
    EXPECT_EQ(AI(d).myCaptain, Engine::Handle<Player>{});

    // The GC leader of the team stays its captain.
    for (const auto& p : {a, b, c})
        AI(p).leaderGC = c;
    AI(a).OnCommand(C::MakeCaptain);
    Frames(2);
    EXPECT_EQ(b->rider->role, Kelm::TeamRole::Domestique);
    for (const auto& p : {a, b, c})
        EXPECT_EQ(AI(p).myCaptain, c) << p->rider->id;

    AI(a).OnCommand(C::MakeDomestique);
    Frames(2);
    EXPECT_EQ(a->rider->role, Kelm::TeamRole::Domestique);
}

TEST_F(RiderAICommands, RolesNeedATeam) {
    a->SetTeam(nullptr);
    AI(a).OnCommand(C::MakeCaptain);
    Frames(2);
    EXPECT_EQ(a->rider->role, Kelm::TeamRole::Domestique);
    const auto& table = RiderAI::Commands;
    for (const Commandable& entry : table)
        if (entry.command == C::MakeCaptain || entry.command == C::MakeDomestique)
            EXPECT_FALSE(entry.ShouldShow(AI(a))) << entry.name;
}

TEST(RiderAICommandTable, OrderColoursAndWhenShown) {
    const auto& table = RiderAI::Commands;
    ASSERT_EQ(table.size(), 25u);
    EXPECT_EQ(table.front().command, C::Attack5);
    EXPECT_EQ(table.back().command, C::SprintFullGas);
    EXPECT_EQ(table.back().name, "Zone 7 Pmax Sprint");
    struct Case {
        C command;
        const char* hex;
    };
    const Case colours[] = {{C::Attack5, "#FFEB04"},       {C::Attack20, "#FF0000"},
                            {C::SetPaceFront, "#0000FF"},  {C::FollowMoves, "#FF00FF"},
                            {C::StayOutOfWind, "#00FFFF"}, {C::Zone1, "#00FF00"},
                            {C::Zone4, "#FFEB04"},         {C::IncreasePace5, "#ffd966"}};
    for (const Case& k : colours) {
        const auto it = std::find_if(table.begin(), table.end(),
                                     [&](const Commandable& e) { return e.command == k.command; });
        ASSERT_NE(it, table.end());
        EXPECT_EQ(it->hexCode, k.hex) << it->name;
        EXPECT_FALSE(it->raceOnly);
    }
    for (const Commandable& entry : table)
        EXPECT_TRUE(entry.command != C::RaceRollout && entry.command != C::TrainingRollout);

    const Commandable pale(C::Zone2, "x", "#ffd966");
    EXPECT_NEAR(pale.Color().g, 0xd9 / 255.0f, Tol);
    const Commandable broken(C::Zone2, "x", "ffd96");
    const Engine::Color none = broken.Color();
    EXPECT_EQ(none.r + none.g + none.b + none.a, 0);
}

TEST_F(RiderAICommands, ToggleEntriesShowTheOtherState) {
    struct Case {
        C command;
        bool follows, outOfWind, shown;
    };
    const Case cases[] = {
        {C::FollowMoves, true, false, false},    {C::FollowMoves, false, false, true},
        {C::DontFollowMoves, true, false, true}, {C::StayOutOfWind, true, true, false},
        {C::AllowInWind, true, true, true},      {C::AllowInWind, true, false, false},
    };
    RiderAI& ai = AI(a);
    for (const Case& k : cases) {
        ai.followsMoves = k.follows;
        ai._stayingOutOfWind = k.outOfWind;
        for (const Commandable& entry : RiderAI::Commands)
            if (entry.command == k.command)
                EXPECT_EQ(entry.ShouldShow(ai), k.shown) << entry.name;
    }
    a->rider->role = Kelm::TeamRole::RoadCaptain;
    for (const Commandable& entry : RiderAI::Commands)
        if (entry.command == C::MakeCaptain)
            EXPECT_FALSE(entry.ShouldShow(ai));
}

}  // namespace
