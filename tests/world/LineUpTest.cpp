// Start order, grid and tent placement, roll-outs and the time-trial start ramps, on bare
// rider objects along a straight test spline.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "Scripts/Content/Race.h"
#include "Scripts/Content/RaceResult.h"
#include "Scripts/Routes/GameSpline.h"
#include "Scripts/Routes/SplineMaker.h"
#include "WorldFixture.h"
#include "engine/Spline/SplineFollower.h"

using Engine::Handle;
using Engine::Vector3;

namespace {

// Simulated time moves on by this many seconds per step. An event can show up to a frame late, so
// the start times below are checked with a margin of 0.15 or more.
constexpr float Frame = 0.1f;

// Shared ground for the line-up tests: SetUp lays the spline and the two teams, then a test opens
// a session with BeginRace or BeginTraining, fills it with Join, and calls LineUpRiders and
// RollOut on the world. The session has to come first, because Join and AddStartRamp write
// straight into it.
struct LineUp : WorldFixture {
    Handle<GameSpline> spline;
    std::shared_ptr<Kelm::Session> session;
    std::shared_ptr<Kelm::SessionRacing> racing;
    std::shared_ptr<Kelm::Team> career, rival;

    void SetUp() override {
        WorldFixture::SetUp();
        runtime.Step(Frame);  // engine time above 0: 0 means "never" for the ramp clock
        // Twenty-one points 20 apart run along x from 0 to 400. The road is straight and starts at
        // 0, so a distance along the spline equals the x coordinate and the tests can compare the
        // two directly.
        std::vector<Vector3> points;
        for (int i = 0; i <= 20; ++i)
            points.push_back({20.0f * static_cast<float>(i), 0, 0});
        spline = SplineMaker::CollateIntoSpline(points);
        career = AddTeam("career", "Career");
        rival = AddTeam("rival", "Rival");
    }

    // Clears the world's three references to the session. The fixture's own pointers still hold it
    // until the fixture is destroyed.
    void TearDown() override {
        world->session.reset();
        world->racingSession.reset();
        world->trainingSession.reset();
    }

    // Replaces whatever session was running, so a test may call it again. The same object is
    // published under its general type and under its race or training type; the cast that doesn't
    // fit gives null, so `racing` is null in a training ride and `trainingSession` is null in a
    // race.
    void Begin(std::shared_ptr<Kelm::Session> started) {
        session = std::move(started);
        session->spline = spline;
        // No loading takes place here, so both flags are set by hand.
        session->ready = session->loaded = true;
        world->session = session;
        racing = std::dynamic_pointer_cast<Kelm::SessionRacing>(session);
        world->racingSession = racing;
        world->trainingSession = std::dynamic_pointer_cast<Kelm::SessionTraining>(session);
    }

    // The session is built with an empty rider list; the field comes only from later Join calls.
    void BeginRace(std::shared_ptr<Kelm::Race> race, Kelm::Discipline discipline) {
        Begin(std::make_shared<Kelm::SessionRacing>(nullptr, nullptr, discipline,
                                                    std::vector<std::shared_ptr<Kelm::Rider>>{}, 0,
                                                    Kelm::Weather::Clear, std::move(race)));
    }

    static std::shared_ptr<Kelm::Race> OneDay(Kelm::RaceFormat format) {
        auto race = std::make_shared<Kelm::Race>();
        race->type = Kelm::RaceTypes::OneDayRace;
        race->format = format;
        return race;
    }

    void BeginTraining() {
        Begin(std::make_shared<Kelm::SessionTraining>(
            nullptr, nullptr, nullptr, Kelm::Discipline::Road,
            std::vector<std::shared_ptr<Kelm::Rider>>{}, 0, Kelm::Weather::Clear));
    }

    // Adds a rider to the running session in call order, which makes the order of the Join calls
    // the entry order. A team is listed once, when its first rider joins, and the total is
    // recounted each time.
    Handle<Player> Join(const std::string& id, const std::shared_ptr<Kelm::Team>& team) {
        Handle<Player> player = MakeRider(id, team);
        player->gameObject->name = "Rider_" + id;
        // Ties the rider's mouse to the test spline. The tests read how far along the road a rider
        // stands from this mouse's Distance().
        player->riderController->SetupMouse(spline);
        session->players.push_back(player);
        if (std::find(session->teams.begin(), session->teams.end(), team) == session->teams.end())
            session->teams.push_back(team);
        session->playersTotal = static_cast<int>(session->players.size());
        return player;
    }

    // The start line of a time trial with its ramp point `ahead` units along +z.
    void AddStartRamp(float ahead) {
        // The line stays at the origin. Tests may call this before or after LineUpRiders, but they
        // do so before RollOut, when the ramp point starts to matter.
        auto line = runtime.CreateObject("RF_StartLine");
        auto point = runtime.CreateObject("StartRampSpawn");
        point->transform.SetParent(&line->transform);
        point->transform.SetLocalPosition({0, 0, ahead});
        session->startLine = line;
    }

    // Rounds to whole frames: 3.2 seconds make 32 steps. Plain truncation could lose a frame when
    // the float division lands just under a whole number.
    void Run(float seconds) {
        for (int i = 0; i < static_cast<int>(std::lround(seconds / Frame)); ++i)
            runtime.Step(Frame);
    }

    static double Now() { return Engine::Time::TimeSinceStart(); }
};

// Takes its list by value, so the caller's order stays as it was.
std::vector<Handle<Player>> Reversed(std::vector<Handle<Player>> players) {
    std::reverse(players.begin(), players.end());
    return players;
}

// A rider without a team counts as not belonging to the career team.
bool IsCareer(const Handle<Player>& player) {
    return player->team && player->team->id == "career";
}

}  // namespace

// Ten riders fill one row of eight and put two in the next. The start order is kept in
// originPlayers while players turns into the grid order, so grid[0] is r9, the last of the start
// order, and r1 and r0 stand in the second row.
TEST_F(LineUp, TheRoadGridFillsRowsOfEightFromTheBackOfTheStartOrder) {
    BeginTraining();
    std::vector<Handle<Player>> order;
    for (int i = 0; i < 10; ++i)
        order.push_back(Join("r" + std::to_string(i), career));
    world->LineUpRiders();

    EXPECT_EQ(session->originPlayers, order);
    const std::vector<Handle<Player>> grid = Reversed(order);
    ASSERT_EQ(session->players, grid);
    struct Slot {
        float lateral, distance;
    };
    // Lanes are 0.8 apart: from -3.0 the eighth rider comes to -3.0 + 7 * 0.8 = 2.6, all at
    // distance 0.
    const Slot backRow[] = {{-3.0f, 0}, {-2.2f, 0}, {-1.4f, 0}, {-0.6f, 0},
                            {0.2f, 0},  {1.0f, 0},  {1.8f, 0},  {2.6f, 0}};
    for (std::size_t i = 0; i < std::size(backRow); ++i) {
        SCOPED_TRACE(i);
        RiderController& c = *grid[i]->riderController;
        EXPECT_NEAR(c.roadOffset.x, backRow[i].lateral, 1e-4f);
        EXPECT_NEAR(c.MouseController()->Distance(), backRow[i].distance, 1e-4f);
    }
    // The ninth starts the next row, 1.5 further on, a little in from the left edge.
    const RiderController& ninth = *grid[8]->riderController;
    EXPECT_NEAR(ninth.MouseController()->Distance(), 1.5f, 1e-4f);
    // The inset is only held to a range, up to half a unit. The tenth rider is therefore measured
    // from the ninth's actual lane and not from a fixed number.
    EXPECT_GE(ninth.roadOffset.x, -3.0f);
    EXPECT_LE(ninth.roadOffset.x, -2.5f);
    EXPECT_NEAR(grid[9]->riderController->roadOffset.x, ninth.roadOffset.x + 0.8f, 1e-4f);
    for (const Handle<Player>& player : grid) {
        const RiderController& c = *player->riderController;
        const Vector3 mouse = c.MouseController()->transform->Position();
        // The body stands beside its mouse at its lane, held by the brake.
        EXPECT_NEAR(Vector3::Distance(player->transform->Position(), mouse),
                    std::fabs(c.roadOffset.x), 1e-3f);
        // The road runs along x, so an equal x means that the whole offset lies across the road.
        EXPECT_NEAR(player->transform->Position().x, mouse.x, 1e-3f);
        EXPECT_EQ(c.breakingForce, 1.0f);
        EXPECT_TRUE(player->LinedUp);
    }
}

// The riders join in an order that differs from the expected one, so leaving the entry order alone
// would fail. The two career riders end up starting last, which shows that the classification
// decides here and not the team.
TEST_F(LineUp, AStageStartsInReverseOrderOfTheGeneralClassification) {
    auto result = std::make_shared<Kelm::RaceResult>();
    for (const char* id : {"leader", "second", "last"}) {
        Kelm::TimeResult row;
        row.riderId = id;
        result->gcResults.push_back(row);
    }
    // The key has to equal the first stage's resultsId below, as that is the link from the stage
    // to its classification.
    store->raceResults.Set("stage-1-result", result);
    auto stageRace = std::make_shared<Kelm::Race>();
    stageRace->type = Kelm::RaceTypes::StageRace;
    Kelm::RaceStage first, second;
    first.resultsId = "stage-1-result";
    second.format = Kelm::RaceFormat::IndividualTimeTrial;
    stageRace->stages = {first, second};
    // Index 1 is the second stage, the one that has a finished stage before it.
    std::shared_ptr<Kelm::Race> stage = Kelm::Race::FromStage(stageRace->Stages()[1]);
    BeginRace(stage, Kelm::Discipline::TimeTrial);
    Handle<Player> second_ = Join("second", rival);
    Handle<Player> unclassified = Join("unclassified", career);
    Handle<Player> last = Join("last", rival);
    Handle<Player> leader = Join("leader", career);
    world->LineUpRiders();

    // The ramp takes riders from the back of the order: the last of the classification
    // first, the leader after every classified rider, the unclassified after the leader.
    const std::vector<Handle<Player>> expected = {unclassified, leader, second_, last};
    // Read from the back, this gives the starts: last, second, leader, unclassified.
    EXPECT_EQ(session->originPlayers, expected);
    EXPECT_TRUE(racing->playerOnRamp == last);
    EXPECT_TRUE(last->riderAI->DispatchedToRamp);
}

// Both cases are individual time trials without earlier results; they differ only in whether the
// race is a stage of a stage race. In the stage case the entry order has to survive unchanged.
TEST_F(LineUp, TheCareerTeamStartsFirstInAOneDayTimeTrialOnly) {
    struct Case {
        const char* name;
        bool firstStageOfAStageRace;
        bool careerFirst;
    };
    const Case cases[] = {{"one-day time trial", false, true},
                          {"first stage of a stage race", true, false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        auto stageRace = std::make_shared<Kelm::Race>();
        stageRace->type = Kelm::RaceTypes::StageRace;
        Kelm::RaceStage only;
        only.format = Kelm::RaceFormat::IndividualTimeTrial;
        stageRace->stages = {only};
        // Each pass opens a new session, so the same four ids can join again without the riders of
        // the pass before.
        BeginRace(k.firstStageOfAStageRace ? Kelm::Race::FromStage(stageRace->Stages()[0])
                                           : OneDay(Kelm::RaceFormat::IndividualTimeTrial),
                  Kelm::Discipline::TimeTrial);
        // The teams alternate on entry, so career riders standing together at the back can only
        // come from sorting.
        const std::vector<Handle<Player>> entry = {Join("c1", career), Join("r1", rival),
                                                   Join("c2", career), Join("r2", rival)};
        world->LineUpRiders();
        if (k.careerFirst) {
            // Starts run from the back of the order: the career riders stand there.
            EXPECT_FALSE(IsCareer(session->originPlayers[0]));
            EXPECT_FALSE(IsCareer(session->originPlayers[1]));
            EXPECT_TRUE(IsCareer(session->originPlayers[2]));
            EXPECT_TRUE(IsCareer(session->originPlayers[3]));
            EXPECT_TRUE(IsCareer(racing->playerOnRamp));
        } else {
            // With the entry order kept, the first starter is its last entry, r2, a rival.
            EXPECT_EQ(session->originPlayers, entry);
            EXPECT_TRUE(racing->playerOnRamp == entry.back());
        }
    }
}

TEST_F(LineUp, TheTentPlacesTimeTrialRidersAndShowsOnlyTheOwnRider) {
    BeginRace(OneDay(Kelm::RaceFormat::IndividualTimeTrial), Kelm::Discipline::TimeTrial);
    Handle<Player> own = Join("own", career);
    Handle<Player> other = Join("other", rival);
    session->myPlayer = own;
    // Both riders start out on the visible layer, so the check at the end proves that the line-up
    // moved only the other one.
    for (const Handle<Player>& p : {own, other})
        p->gameObject->layer = Player::PlayerLayer;
    // The tent is not handed to the session; the line-up has to find it among the scene's objects.
    auto tent = runtime.CreateObject("RF_StartTent");
    auto inner = runtime.CreateObject("Tent");
    inner->transform.SetParent(&tent->transform);
    auto spawn = runtime.CreateObject("Spawn");
    spawn->transform.SetParent(&inner->transform);
    tent->transform.SetPosition({100, 1, 0});
    // With the tent at (100, 1, 0), the spawn point ends up at (100, 1, 1.5). The closest place on
    // the spline is x = 100, which is the distance expected of both mice.
    spawn->transform.SetLocalPosition({0, 0, 1.5f});
    world->LineUpRiders();

    for (const Handle<Player>& p : {own, other}) {
        const RiderController& c = *p->riderController;
        EXPECT_NEAR(Vector3::Distance(p->transform->Position(), spawn->transform.Position()), 0,
                    1e-4f);
        EXPECT_NEAR(c.MouseController()->Distance(), 100.0f, 0.5f);
        EXPECT_EQ(c.roadOffset.x, 0.0f);
        EXPECT_EQ(c.breakingForce, 1.0f);
        // Both riders stand on the very same point, with avoidance switched off.
        EXPECT_FALSE(c.avoidanceEnabled);
        EXPECT_TRUE(c.raycastVerticalPosition);
        EXPECT_TRUE(p->LinedUp);
    }
    EXPECT_EQ(own->gameObject->layer, Player::PlayerLayer);
    EXPECT_EQ(other->gameObject->layer, Player::InvisibleLayer);
}

// Placement depends on the tent, sending a rider to the ramp does not. The position given to the
// first rider by hand must therefore survive the line-up.
TEST_F(LineUp, WithoutTheTentNobodyIsPlacedButTheFirstRiderGoesOntoTheRamp) {
    BeginRace(OneDay(Kelm::RaceFormat::IndividualTimeTrial), Kelm::Discipline::TimeTrial);
    Handle<Player> a = Join("a", rival);
    Handle<Player> b = Join("b", rival);
    a->transform->SetPosition({5, 0, 5});
    world->LineUpRiders();
    EXPECT_NEAR(Vector3::Distance(a->transform->Position(), {5, 0, 5}), 0, 1e-5f);
    ASSERT_TRUE(racing->playerOnRamp);
    EXPECT_TRUE(racing->playerOnRamp->riderAI->DispatchedToRamp);
    // The flags add up as 0 or 1, so the sum says that exactly one of the two was sent.
    EXPECT_EQ(a->riderAI->DispatchedToRamp + b->riderAI->DispatchedToRamp, 1);
    // Being sent to the ramp is not yet a start; the counter moves only when a rider sets off.
    EXPECT_EQ(racing->ridersStartedRamp, 0);
}

TEST_F(LineUp, ATeamStandsSideBySideOnTheRamp) {
    BeginRace(OneDay(Kelm::RaceFormat::TeamTimeTrial), Kelm::Discipline::TimeTrial);
    for (int i = 0; i < 4; ++i)
        Join("c" + std::to_string(i), career);
    Handle<Player> outsider = Join("r0", rival);
    world->LineUpRiders();

    // The career team is first of the sorted teams.
    EXPECT_EQ(racing->teamOnRamp, career);
    // Rider i stands i * 0.3 from the middle, to the negative side for odd i: 0, -0.3, 0.6, -0.9.
    const float expected[] = {0, -0.3f, 0.6f, -0.9f};
    int count = 0;
    for (const Handle<Player>& p : session->players) {
        if (!IsCareer(p))
            continue;
        SCOPED_TRACE(count);
        EXPECT_NEAR(p->riderController->roadOffset.x, expected[count], 1e-5f);
        EXPECT_TRUE(p->riderAI->DispatchedToRamp);
        ++count;
    }
    EXPECT_EQ(count, 4);
    // An offset of 0 is also the first slot of the team on the ramp, so it's the flag on the next
    // line that tells the outsider apart.
    EXPECT_EQ(outsider->riderController->roadOffset.x, 0.0f);
    EXPECT_FALSE(outsider->riderAI->DispatchedToRamp);

    // Started together: every rider counts, the team goes into the started list.
    AddStartRamp(-10);
    world->RollOut();
    // The countdown takes three seconds; the extra 0.2 gives two frames of margin.
    Run(3.2f);
    EXPECT_EQ(racing->ridersStartedRamp, 4);
    EXPECT_EQ(racing->teamsStartedRamp, 1);
    ASSERT_EQ(racing->teamsStartedTT.size(), 1u);
    EXPECT_EQ(racing->teamsStartedTT.front(), career);
    // That makes 10.2 seconds since the roll-out, just past the seven seconds that follow the
    // first start at about 3.
    Run(7.0f);
    EXPECT_EQ(racing->teamOnRamp, rival);
    EXPECT_TRUE(outsider->riderAI->DispatchedToRamp);
}

TEST_F(LineUp, RampStartsComeEveryTwentySecondsWithTheNextRiderOnSevenSecondsAfterEach) {
    BeginRace(OneDay(Kelm::RaceFormat::IndividualTimeTrial), Kelm::Discipline::TimeTrial);
    std::vector<Handle<Player>> riders;
    for (int i = 0; i < 3; ++i)
        riders.push_back(Join("r" + std::to_string(i), rival));
    AddStartRamp(-10);  // behind the riders: each is on the ramp at once
    world->LineUpRiders();
    // Taken after the line-up, which may reorder the players. Starts run from the back, so
    // order[0] sets off first.
    const std::vector<Handle<Player>> order = Reversed(session->players);
    const double rolledOutAt = Now();
    world->RollOut();

    std::vector<double> starts, dispatches;
    // The line-up has already sent the first rider to the ramp, so `dispatched` begins at 1 and
    // only the two later ones are recorded.
    int started = 0, dispatched = 1;
    // The last start is due at 43 seconds; running on to 120 would expose a surplus start or
    // dispatch.
    for (int frame = 0; frame < 1200; ++frame) {  // two minutes
        runtime.Step(Frame);
        if (racing->ridersStartedRamp != started) {
            started = racing->ridersStartedRamp;
            starts.push_back(Now() - rolledOutAt);
        }
        const int onRamp =
            static_cast<int>(std::count_if(order.begin(), order.end(), [](const auto& p) {
                return p->riderAI->DispatchedToRamp;
            }));
        if (onRamp != dispatched) {
            dispatched = onRamp;
            dispatches.push_back(Now() - rolledOutAt);
        }
    }
    ASSERT_EQ(starts.size(), 3u);
    // The countdown of 3 seconds is followed by steps of 20. The margin grows with each start, as
    // every interval can add its own frame of delay.
    EXPECT_NEAR(starts[0], 3.0, 0.15);
    EXPECT_NEAR(starts[1], 23.0, 0.25);
    EXPECT_NEAR(starts[2], 43.0, 0.35);
    ASSERT_EQ(dispatches.size(), 2u);
    // Measured from the observed start, so the delay of earlier intervals doesn't add up here.
    EXPECT_NEAR(dispatches[0], starts[0] + 7.0, 0.15);
    EXPECT_NEAR(dispatches[1], starts[1] + 7.0, 0.15);
    // The race clock runs from the first start; nothing is dispatched after the last.
    EXPECT_NEAR(session->startTime - rolledOutAt, 3.0, 0.15);
    EXPECT_EQ(racing->RidersToStartRamp(), 0);
    // The last starter stays entered as the rider on the ramp, as nobody follows.
    EXPECT_TRUE(racing->playerOnRamp == order.back());
    for (const Handle<Player>& p : order) {
        EXPECT_TRUE(p->riderAI->StartedRiding());
        EXPECT_TRUE(p->riderAI->rolledOut);
    }
}

TEST_F(LineUp, ASecondTapOnStartAndAGoneRiderNeverStartAnyoneTwice) {
    BeginRace(OneDay(Kelm::RaceFormat::IndividualTimeTrial), Kelm::Discipline::TimeTrial);
    std::vector<Handle<Player>> riders;
    for (int i = 0; i < 3; ++i)
        riders.push_back(Join("r" + std::to_string(i), rival));
    AddStartRamp(-10);
    world->LineUpRiders();
    const std::vector<Handle<Player>> order = Reversed(session->players);
    world->RollOut();
    world->RollOut();  // the start button tapped again while its screen fades
    // Five seconds in, the first rider has left at about 3 and the next is not due on the ramp
    // until about 10.
    Run(5);
    EXPECT_EQ(racing->ridersStartedRamp, 1);
    // The last rider of the start order leaves before its turn.
    runtime.Destroy(*order[2]->gameObject);
    Engine::LogCapture log;
    // Runs to 65 seconds, past the second start at about 23 and the missing rider's turn at about
    // 43.
    Run(60);
    // Counted as gone, not by sending the rider on the ramp off a second time.
    EXPECT_TRUE(log.Contains("1 riders left the time trial before their start"));
    // Two real starts and one rider counted as gone make three, which brings the number still to
    // start down to 0.
    EXPECT_EQ(racing->ridersStartedRamp, 3);
    EXPECT_EQ(racing->RidersToStartRamp(), 0);
    EXPECT_TRUE(order[1]->riderAI->StartedRiding());
}

TEST_F(LineUp, ARiderThatNeverReachesTheRampIsStartedAfterThirtySeconds) {
    BeginRace(OneDay(Kelm::RaceFormat::IndividualTimeTrial), Kelm::Discipline::TimeTrial);
    Join("a", rival);
    Join("b", rival);
    AddStartRamp(50);  // far ahead: a rider without a speed model never gets there
    world->LineUpRiders();
    Handle<Player> first = racing->playerOnRamp;
    ASSERT_TRUE(first);
    Engine::LogCapture log;
    world->RollOut();
    // Three seconds of countdown and 29 of waiting: one second short of the limit, so nothing may
    // have started.
    Run(3.0f + 29.0f);
    EXPECT_FALSE(first->riderAI->ReadyToStart);
    EXPECT_EQ(racing->ridersStartedRamp, 0);
    EXPECT_FALSE(session->Started());
    EXPECT_EQ(first->riderController->InjectedWPKG, 2.0f);

    // Now at 33.5 seconds, half a second past the limit.
    Run(1.5f);
    EXPECT_TRUE(first->riderAI->ReadyToStart);
    EXPECT_EQ(racing->ridersStartedRamp, 1);
    EXPECT_TRUE(session->Started());
    EXPECT_TRUE(first->riderAI->StartedRiding());
    // Exactly one warning: it must not be repeated on every frame.
    EXPECT_EQ(log.Count(Engine::LogLevel::Warning, "was not ready to start"), 1);
    // The roll-up is over: no more pull towards the ramp, the cadence it had.
    EXPECT_EQ(first->riderController->InjectedWPKG, 0.0f);
    EXPECT_EQ(first->riderController->cadence, 90.0f);
}

TEST_F(LineUp, ARoadRaceRollsOutAfterTheCountdown) {
    BeginRace(OneDay(Kelm::RaceFormat::Road), Kelm::Discipline::Road);
    std::vector<Handle<Player>> riders;
    for (int i = 0; i < 3; ++i)
        riders.push_back(Join("r" + std::to_string(i), rival));
    Run(Frame);  // the rider AI starts: ready at once on the road
    world->LineUpRiders();
    const double rolledOutAt = Now();
    world->RollOut();
    // Stops 0.2 seconds short of the countdown's end; the next run goes 0.2 past it.
    Run(2.8f);
    for (const Handle<Player>& p : riders)
        EXPECT_FALSE(p->riderAI->StartedRiding());
    EXPECT_FALSE(session->Started());

    Run(0.4f);
    EXPECT_TRUE(session->Started());
    for (const Handle<Player>& p : riders) {
        EXPECT_TRUE(p->riderAI->StartedRiding());
        // Started and rolled out are separate states in a road race: the clock runs, but the rider
        // is still in the opening phase.
        EXPECT_FALSE(p->riderAI->rolledOut);
        EXPECT_NEAR(p->riderAI->StartTime - rolledOutAt, 3.0, 0.15);
    }
    // The start line lies at the start of this spline: at most a second's wait, then a
    // second full gas.
    Run(2.5f);
    for (const Handle<Player>& p : riders) {
        EXPECT_TRUE(p->riderAI->rolledOut);
        EXPECT_EQ(p->riderController->breakingForce, 0.0f);
        EXPECT_TRUE(p->riderController->avoidanceEnabled);
        EXPECT_FALSE(p->riderController->raycastVerticalPosition);
    }
}

// No frame is stepped between the roll-out and the checks, so everything has to happen inside the
// call. That is also why StartTime can be compared exactly with the current time.
TEST_F(LineUp, ATrainingRideRollsOutAtOnce) {
    BeginTraining();
    std::vector<Handle<Player>> riders = {Join("a", career), Join("b", career)};
    world->LineUpRiders();
    world->RollOut();
    EXPECT_TRUE(session->Started());
    for (const Handle<Player>& p : riders) {
        EXPECT_TRUE(p->riderAI->StartedRiding());
        EXPECT_TRUE(p->riderAI->rolledOut);
        EXPECT_EQ(p->riderAI->StartTime, Now());
        EXPECT_EQ(p->riderController->breakingForce, 0.0f);
    }
}

TEST_F(LineUp, CommandsWaitForTheRollOutAndAreDroppedForAFinishedRider) {
    BeginTraining();
    Handle<Player> waiting = Join("waiting", career);
    Handle<Player> done = Join("done", career);
    Run(Frame);
    RiderAI& ai = *waiting->riderAI;
    ai.OnCommand(RiderAICommand::Attack10);
    Run(1.0f);
    // Zero means that no command has been carried out: the attack is held back, not lost.
    EXPECT_EQ(ai.lastCommandIssued, 0.0);
    // The roll-out itself is carried out at once, and what was pending in the next frame.
    waiting->gameObject->SendMessage("OnCommand", RiderAICommand::TrainingRollout);
    EXPECT_TRUE(ai.rolledOut);
    EXPECT_EQ(ai.lastCommandIssued, Now());
    const double rolledOut = Now();
    // Cleared so that the next frame's handling of the waiting attack can be told from the
    // roll-out's own time stamp.
    ai.lastCommandIssued = 0;
    runtime.Step(Frame);
    EXPECT_GT(ai.lastCommandIssued, rolledOut);

    // A finished rider ignores even the roll-out command, which the other rider obeyed at once.
    done->riderAI->finished = true;
    done->riderAI->OnCommand(RiderAICommand::TrainingRollout);
    Run(Frame);
    EXPECT_FALSE(done->riderAI->StartedRiding());
    EXPECT_EQ(done->riderAI->lastCommandIssued, 0.0);
}

TEST_F(LineUp, ARiderRollsUpOntoTheRampAndIsReadyOncePastItsPoint) {
    BeginRace(OneDay(Kelm::RaceFormat::IndividualTimeTrial), Kelm::Discipline::TimeTrial);
    Handle<Player> rider = Join("a", rival);
    auto line = runtime.CreateObject("RF_StartLine");
    // Turned to face along the road, so that the ramp point 30 units ahead lies on the spline at
    // (30, 0, 0).
    line->transform.SetRotation(Engine::Quaternion::LookRotation({1, 0, 0}));
    auto point = runtime.CreateObject("StartRampSpawn");
    point->transform.SetParent(&line->transform, false);
    point->transform.SetLocalPosition({0, 0, 30});
    session->startLine = line;
    Run(Frame);
    RiderAI& ai = *rider->riderAI;
    RiderController& c = *rider->riderController;
    EXPECT_FALSE(ai.ReadyToStart);
    // Called directly, without LineUpRiders, to follow a single rider's roll-up. It lets go of the
    // brake and sets a gentle pull and a low cadence, which have to be undone on arrival.
    ai.RampRollup();
    EXPECT_EQ(c.breakingForce, 0.0f);
    EXPECT_EQ(c.InjectedWPKG, 2.0f);
    EXPECT_EQ(c.cadence, 40.0f);
    Run(0.5f);
    EXPECT_FALSE(ai.ReadyToStart);

    // Past the point the rider is set onto it, held by the brake.
    c.MouseController()->SetDistance(40);
    c.SetRiderPositionRoadOffset(c.roadOffset);
    Run(Frame);
    EXPECT_TRUE(ai.ReadyToStart);
    EXPECT_NEAR(Vector3::Distance(rider->transform->Position(), {30, 0, 0}), 0, 1e-3f);
    EXPECT_NEAR(c.MouseController()->Distance(), 30.0f, 0.1f);
    EXPECT_EQ(c.MouseController()->speed, 0.0f);
    EXPECT_EQ(c.breakingForce, 1.0f);
    EXPECT_EQ(c.InjectedWPKG, 0.0f);
    EXPECT_EQ(c.cadence, 90.0f);
    // A second roll-up is ignored.
    ai.RampRollup();
    // Still 0 and not 2 again: a rider that is ready must not be set rolling once more.
    EXPECT_EQ(c.InjectedWPKG, 0.0f);
}
