/*
 * Checks what a session answers and changes when it is called directly: defaults, names, lap
 * counts, opponents, sorted lists, the active player, start times, energy gels, removal and
 * readiness. Small builders make racing and training sessions, while riders, teams and game
 * objects come from the fixture. Bunches and the course order are handed in by the tests, so no
 * worker has to run here. Where a test destroys an object, it steps the runtime before asking the
 * session again, and it expects the dead rider to be passed over.
 */
#include <gtest/gtest.h>

#include "Scripts/Content/Map.h"
#include "Scripts/Content/Race.h"
#include "Scripts/Content/Route.h"
#include "Scripts/Routes/GameSpline.h"
#include "Scripts/UI/Menus/UIIngameRidersMenu.h"
#include "Scripts/World/SessionRacing.h"
#include "Scripts/World/SessionTraining.h"
#include "WorldFixture.h"

using Kelm::Session;
using Kelm::SessionRacing;
using Kelm::SessionTraining;

namespace {

std::shared_ptr<Kelm::Map> MakeMap() {
    auto map = std::make_shared<Kelm::Map>();
    map->name = "Riders Paradise";
    return map;
}

std::shared_ptr<Kelm::Route> MakeRoute(bool circuit = false) {
    auto route = std::make_shared<Kelm::Route>();
    route->name = "Coast Loop";
    route->circuit = circuit;
    return route;
}

std::shared_ptr<Kelm::Race> MakeRace(int laps = 1) {
    auto race = std::make_shared<Kelm::Race>();
    race->id = "race1";
    race->name = "Grand Prix";
    race->laps = laps;
    return race;
}

// Default arguments are evaluated anew at each call, so two sessions made without arguments do not
// share a route or a race, and a test may change one freely.
std::shared_ptr<SessionRacing> MakeRacing(std::shared_ptr<Kelm::Route> route = MakeRoute(),
                                          std::shared_ptr<Kelm::Race> race = MakeRace()) {
    return std::make_shared<SessionRacing>(MakeMap(), std::move(route), Kelm::Discipline::Road,
                                           std::vector<std::shared_ptr<Kelm::Rider>>{}, 32400.0f,
                                           Kelm::Weather::Clear, std::move(race));
}

// The weather is Rain because a new session starts with Clear: a constructor that dropped the
// argument would then show up in the check of the weather.
std::shared_ptr<SessionTraining> MakeTraining() {
    return std::make_shared<SessionTraining>(
        nullptr, MakeMap(), MakeRoute(), Kelm::Discipline::Road,
        std::vector<std::shared_ptr<Kelm::Rider>>{}, 32400.0f, Kelm::Weather::Rain);
}

}  // namespace

using SessionTest = WorldFixture;

// Pins the answers for a session without riders. They must be usable values and not failures:
// empty lists, zero times and handles that test false.
TEST_F(SessionTest, NewSessionDefaultsAndEmptyQueries) {
    Session session;
    EXPECT_EQ(session.weather, Kelm::Weather::Clear);
    EXPECT_EQ(session.difficultyPowerMult, 1.0f);
    EXPECT_TRUE(session.draftAssistEnabled);
    EXPECT_TRUE(session.pacingAssistEnabled);
    EXPECT_TRUE(session.PlayersSorted()->empty());
    EXPECT_TRUE(session.Bunches()->empty());
    EXPECT_TRUE(session.AllRidersRolledOut());
    EXPECT_FALSE(session.FrontPlayer());
    // With nobody riding, everyone counts as finished, yet the session itself is neither started
    // nor finished. Code that waits for the end cannot take one for the other.
    EXPECT_TRUE(session.EveryoneFinished());
    EXPECT_FALSE(session.Finished());
    EXPECT_FALSE(session.Started());
    EXPECT_EQ(session.GetTimeElapsed(), 0.0);
    // No own rider was given, and that is what makes the player a team car.
    EXPECT_TRUE(session.PlayingAsTeamCar());
    EXPECT_FALSE(session.ActivePlayer());
    EXPECT_FALSE(session.GetHasOpponents());
    EXPECT_EQ(session.SecsUntilNextRiderRamp(), 0.0);
    EXPECT_FLOAT_EQ(session.DifficultyMultForRewards(), 1.0f);
}

TEST_F(SessionTest, KindsAreMadeWithTheirArguments) {
    auto racing = MakeRacing();
    EXPECT_EQ(racing->type, Kelm::SessionType::Racing);
    EXPECT_EQ(racing->timeOfDay, 32400.0f);
    EXPECT_EQ(racing->race->id, "race1");
    EXPECT_TRUE(racing->resultsSprint.empty());
    auto training = MakeTraining();
    EXPECT_EQ(training->type, Kelm::SessionType::Training);
    EXPECT_EQ(training->weather, Kelm::Weather::Rain);
    EXPECT_FALSE(training->workout);
}

TEST_F(SessionTest, NamesOfEachKind) {
    auto racing = MakeRacing();
    EXPECT_EQ(racing->FullName(), "Grand Prix - Coast Loop - Riders Paradise");
    // Compared with the race's own method instead of a literal, so that the wording of the race
    // name can change without touching this test.
    EXPECT_EQ(racing->Name(), racing->race->PresentationName());
    auto training = MakeTraining();
    EXPECT_EQ(training->Name(), "");
    EXPECT_EQ(training->FullName(), "Training - Coast Loop - Riders Paradise");
    // The prefix is worked out at each call: setting the flag on an existing session is enough to
    // turn "Training" into "Free Ride".
    training->online = true;
    EXPECT_EQ(training->FullName(), "Free Ride - Coast Loop - Riders Paradise");
}

TEST_F(SessionTest, LoopsOnlyCountLapsOfARaceOnACircuit) {
    struct Case {
        bool circuit;
        int laps;
        int expected;
    };
    // A circuit takes the race's laps but at least one, so 3 gives 3 and 0 gives 1. Without a
    // circuit the 3 laps are ignored and the answer is 1.
    for (const Case& c : {Case{true, 3, 3}, Case{true, 0, 1}, Case{false, 3, 1}}) {
        EXPECT_EQ(MakeRacing(MakeRoute(c.circuit), MakeRace(c.laps))->Loops(), c.expected)
            << c.circuit << " " << c.laps;
    }
    EXPECT_EQ(MakeTraining()->Loops(), 1);
}

TEST_F(SessionTest, CanCommandRiders) {
    struct Case {
        bool racing;
        bool teamCar;
        Kelm::TeamRole role;
        bool expected;
    };
    // In a race, a rider needs the RoadCaptain role to command, while a team car may command
    // whatever the role column says. Training does not ask for the role, so a Domestique may
    // command there.
    const Case cases[] = {
        {true, false, Kelm::TeamRole::RoadCaptain, true},
        {true, false, Kelm::TeamRole::Domestique, false},
        {true, false, Kelm::TeamRole::FreeRider, false},
        {true, true, Kelm::TeamRole::Domestique, true},
        {false, false, Kelm::TeamRole::Domestique, true},
    };
    for (const Case& c : cases) {
        std::shared_ptr<Session> session = c.racing ? std::shared_ptr<Session>(MakeRacing())
                                                    : std::shared_ptr<Session>(MakeTraining());
        // A team car is a session whose rider stays unset, so the role of such a case never
        // reaches the session.
        if (!c.teamCar) {
            session->rider = AddRider("me");
            session->rider->role = c.role;
        }
        EXPECT_EQ(session->CanCommandRiders(), c.expected)
            << c.racing << " " << c.teamCar << " " << static_cast<int>(c.role);
    }
}

TEST_F(SessionTest, HasOpponents) {
    auto blue = AddTeam("blue", "Blue");
    auto red = AddTeam("red", "Red");
    struct Case {
        std::vector<std::shared_ptr<Kelm::Team>> teams;
        bool expected;
    };
    // The order of the riders matters when one has no team: a teamless rider ahead of two blue
    // ones gives false, but a blue rider followed by a teamless one gives true. Counting distinct
    // teams would not reproduce both answers.
    const Case cases[] = {
        {{blue, blue, blue}, false},    {{nullptr, nullptr}, false}, {{blue, blue, red}, true},
        {{nullptr, blue, blue}, false}, {{blue, nullptr}, true},
    };
    int n = 0;
    for (const Case& c : cases) {
        Session session;
        // The counter runs on across the cases, so no two riders made in this test share an id.
        for (const auto& team : c.teams)
            session.players.push_back(MakeRider("r" + std::to_string(n++), team));
        EXPECT_EQ(session.GetHasOpponents(), c.expected) << &c - cases;
    }
}

TEST_F(SessionTest, PlayersOnCourseAreLiveUnfinishedRidersOnTheSessionSpline) {
    Session session;
    session.spline = runtime.CreateObject("RouteSpline")->AddComponent<GameSpline>();
    auto other = runtime.CreateObject("Other")->AddComponent<GameSpline>();
    // Each rider has its own mouse, found by the rider's name.
    auto onCourse = MakePlayer("OnCourse");
    auto finished = MakePlayer("Finished");
    auto elsewhere = MakePlayer("Elsewhere");
    auto gone = MakePlayer("Gone");
    // The finished and the destroyed rider are put on the session's spline as well, so each is
    // left out for a single reason and not for being elsewhere.
    for (const auto& p : {onCourse, finished, gone})
        p->riderController->SetCurrentSpline(session.spline);
    elsewhere->riderController->SetCurrentSpline(other);
    finished->riderAI->finished = true;
    // The destroyed rider stands first in the list, so the query has to step over a dead handle
    // before it reaches the one it should return.
    session.players = {gone, onCourse, finished, elsewhere};
    runtime.Destroy(*gone->gameObject);
    runtime.Step();
    const Session::PlayerList found = session.PlayersOnCourse();
    ASSERT_EQ(found.size(), 1u);
    EXPECT_TRUE(found[0] == onCourse);
}

TEST_F(SessionTest, ActivePlayerFallsBackToTheOwnRiderAndWidensTheRidersList) {
    auto careerTeam = AddTeam("career", "Career");
    auto other = AddTeam("other", "Other");
    // The session is never handed this menu, yet selecting a rider changes its filter, so the menu
    // has to exist in the runtime before the first selection.
    auto list = runtime.CreateObject("RidersList")->AddComponent<UIIngameRidersMenu>();
    Session session;
    session.myPlayer = MakeRider("me", careerTeam);
    auto mate = MakeRider("mate", careerTeam);
    auto rival = MakeRider("rival", other);

    EXPECT_TRUE(session.ActivePlayer() == session.myPlayer);
    session.SetActivePlayer(mate);
    EXPECT_TRUE(session.PlayerSelected());
    EXPECT_TRUE(session.ActivePlayer() == mate);
    EXPECT_EQ(list->Filter(), RidersMenuFilter::Team);

    session.SetActivePlayer(rival);
    EXPECT_EQ(list->Filter(), RidersMenuFilter::All);

    // Set back to Team first, or the All left by the rival would hide whether clearing the
    // selection widens the list by itself.
    list->SetFilter(RidersMenuFilter::Team);
    session.SetActivePlayer(nullptr);  // no team differs from the career team
    EXPECT_EQ(list->Filter(), RidersMenuFilter::All);
    EXPECT_TRUE(session.ActivePlayer() == session.myPlayer);

    session.SetActivePlayer(mate);
    // The selection is not cleared by hand: a destroyed rider stops counting as selected, and the
    // own rider takes over again.
    runtime.Destroy(*mate->gameObject);
    runtime.Step();
    EXPECT_FALSE(session.PlayerSelected());
    EXPECT_TRUE(session.ActivePlayer() == session.myPlayer);
}

TEST_F(SessionTest, PlayersSortedTeamPutsTheOwnRiderFirstThenTheCareerTeam) {
    // The names are chosen to catch a wrong order. "Zebra" would come last by name but must lead
    // as the career team, and a plain byte comparison would put "Beta" before "alpha".
    auto careerTeam = AddTeam("career", "Zebra");
    auto alpha = AddTeam("alpha", "alpha");
    auto beta = AddTeam("beta", "Beta");
    Session session;
    auto teamless = MakeRider("t", nullptr);
    auto b = MakeRider("b", beta);
    auto mate = MakeRider("mate", careerTeam);
    auto me = MakeRider("me", beta);  // the own rider rides for another team
    auto a = MakeRider("a", alpha);
    session.myPlayer = me;
    session.players = {teamless, b, mate, me, a};
    const Session::PlayerList sorted = session.PlayersSortedTeam();
    ASSERT_EQ(sorted.size(), 5u);
    EXPECT_TRUE(sorted[0] == me);
    EXPECT_TRUE(sorted[1] == mate);
    EXPECT_TRUE(sorted[2] == a);  // case does not decide before letters do
    EXPECT_TRUE(sorted[3] == b);
    EXPECT_TRUE(sorted[4] == teamless);

    // The same order holds for teams, with a null entry allowed in the list and sorted to the end.
    session.teams = {nullptr, beta, careerTeam, alpha};
    const auto teams = session.TeamsSorted();
    EXPECT_EQ(teams[0], careerTeam);
    EXPECT_EQ(teams[1], alpha);
    EXPECT_EQ(teams[2], beta);
    EXPECT_EQ(teams[3], nullptr);
}

TEST_F(SessionTest, PlayersOfTeamAndFrontOfBunch) {
    auto blue = AddTeam("blue", "Blue");
    Session session;
    auto first = MakeRider("a", blue);
    auto second = MakeRider("b", blue);
    auto loner = MakeRider("c", nullptr);
    session.players = {first, second, loner};
    second->riderAI->finished = true;
    EXPECT_EQ(session.GetPlayersOfTeam(blue).size(), 2u);
    EXPECT_EQ(session.GetPlayersOfTeamActive(blue).size(), 1u);
    // A null team is a valid question: it returns the riders without a team, not an empty list.
    ASSERT_EQ(session.GetPlayersOfTeam(nullptr).size(), 1u);
    EXPECT_TRUE(session.GetPlayersOfTeam(nullptr)[0] == loner);

    auto bunch = std::make_shared<Kelm::Bunch>();
    // The finished rider leads this bunch on purpose, since being at the front depends on the
    // order handed in and not on who is still riding.
    bunch->players = {second, first};
    session.SetBunches({bunch});
    session.SetPlayersSorted({second, first, loner});
    EXPECT_TRUE(session.IsPlayerFrontOfBunch(second));
    EXPECT_FALSE(session.IsPlayerFrontOfBunch(first));
    EXPECT_FALSE(session.IsPlayerFrontOfBunch(loner));  // in no bunch
    EXPECT_TRUE(session.FrontPlayer() == second);
    const auto riders = session.GetRidersFromBunch(*bunch);
    ASSERT_EQ(riders.size(), 2u);
    EXPECT_EQ(riders[0]->id, "b");
    // One of three riders has finished, which is not enough.
    session.playersTotal = 3;
    EXPECT_FALSE(session.EveryoneFinished());
}

TEST_F(SessionTest, RampCountdownAndTimeTrialStartTimes) {
    auto session = MakeRacing();
    auto a = MakeRider("a", nullptr);
    auto b = MakeRider("b", nullptr);
    auto c = MakeRider("c", nullptr);
    auto missing = MakeRider("d", nullptr);
    session->originPlayers = {a, b, c};
    session->playersTotal = 3;
    // Lets the clock move off zero, so that a start time of 0 can only mean that the timer was not
    // started.
    runtime.RunFrames(10);
    session->StartTimer();
    const double t0 = session->startTime;
    ASSERT_GT(t0, 0.0);
    // Riders start 20 seconds apart, the last of the list first. Counted from the end, c is 0, b
    // is 1 and a is 2, giving 0, 20 and 40 seconds after the start. A rider not in the list counts
    // as -1, hence 20 seconds before it.
    EXPECT_DOUBLE_EQ(session->GetStartTimeOf(c), t0);
    EXPECT_DOUBLE_EQ(session->GetStartTimeOf(b), t0 + 20);
    EXPECT_DOUBLE_EQ(session->GetStartTimeOf(a), t0 + 40);
    EXPECT_DOUBLE_EQ(session->GetStartTimeOf(missing), t0 - 20);

    EXPECT_EQ(session->SecsUntilNextRiderRamp(), 0.0);  // no start yet
    session->lastStartedRamp = Engine::Time::TimeSinceStart();
    session->ridersStartedRamp = 1;
    runtime.RunFrames(10);
    const double since = Engine::Time::TimeSinceStart() - session->lastStartedRamp;
    EXPECT_NEAR(session->SecsUntilNextRiderRamp(), 20 - since, 1e-9);
    EXPECT_NEAR(session->GetTimeElapsed(), Engine::Time::TimeSinceStart() - t0, 1e-9);
    // The count now equals playersTotal, so there is no next rider to count down to, although less
    // than 20 seconds have passed.
    session->ridersStartedRamp = 3;
    EXPECT_EQ(session->SecsUntilNextRiderRamp(), 0.0);  // everyone has started
}

TEST_F(SessionTest, EnergyGelGoesToTheCareerTeamOnly) {
    auto careerTeam = AddTeam("career", "Career");
    auto other = AddTeam("other", "Other");
    auto session = MakeRacing();
    auto mate = MakeRider("mate", careerTeam);
    auto rival = MakeRider("rival", other);
    // With no career rider present the gel is still used up, and nobody gets it.
    session->players = {rival};
    session->gelAvailable = true;
    session->TakeEnergyGel();
    EXPECT_FALSE(session->gelAvailable);
    EXPECT_EQ(rival->riderAI->energyGelsTaken, 0);

    session->players = {mate, rival};
    session->gelAvailable = true;
    session->TakeEnergyGel();
    EXPECT_EQ(mate->riderAI->energyGelsTaken, 1);
    EXPECT_EQ(rival->riderAI->energyGelsTaken, 0);
}

TEST_F(SessionTest, RemovePlayerDropsAndDestroysTheRider) {
    Session session;
    auto a = MakeRider("a", nullptr);
    auto b = MakeRider("b", nullptr);
    session.players = {a, b};
    session.RemovePlayer(a);
    runtime.Step();
    ASSERT_EQ(session.players.size(), 1u);
    EXPECT_TRUE(session.players[0] == b);
    // The handle itself tests false after the frame, which shows that the rider was destroyed and
    // not just taken off the list.
    EXPECT_FALSE(a);
}

TEST_F(SessionTest, ActuallyReadyKeepsItsFirstTrueAnswer) {
    Session session;
    EXPECT_FALSE(session.ActuallyReady());
    // An object of this name is enough, even without a spline component. Once seen, the answer
    // stays true after the object has gone.
    auto spline = runtime.CreateObject("RouteSpline");
    EXPECT_TRUE(session.ActuallyReady());
    runtime.Destroy(*spline);
    runtime.Step();
    EXPECT_TRUE(session.ActuallyReady());
}
