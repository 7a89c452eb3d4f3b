// A running ride without its screens: energy gels of a race, the workout blocks of a
// training ride, pausing, and the in-race buttons that need no dialog.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Scripts/Content/Workout.h"
#include "Scripts/Content/WorkoutBlock.h"
#include "Scripts/Riders/RiderAI.h"
#include "Scripts/Riders/RiderController.h"
#include "Scripts/World/SessionRacing.h"
#include "Scripts/World/SessionTraining.h"
#include "WorldFixture.h"
#include "engine/Audio/AudioListener.h"
#include "engine/Render/LODGroup.h"

namespace {

// Hangs a hand-built race or training ride on the world and checks how single frames change its
// gels, clock, sound and block averages. A test marks its session ready and loaded, gives it
// riders, and then moves time with `runtime.Step` or `Ride`; a frame may last 10 s, so an interval
// of many minutes takes few steps. The last two tests need no session and call the world's address
// and level-of-detail functions directly.
struct RunningRide : WorldFixture {
    std::shared_ptr<Kelm::Team> career;

    void SetUp() override {
        WorldFixture::SetUp();
        career = AddTeam("career", "Career");
        // Long spans of ride time in few frames.
        runtime.Clock().maximumDeltaTime = 10.0f;
    }

    // Time scale and audio pause are static engine state, so a test that stops at a failed
    // assertion while paused must not leave them set.
    void TearDown() override { world->Unpause(); }

    std::shared_ptr<Kelm::SessionRacing> Race(Kelm::Discipline discipline, float staffScore) {
        auto racing = std::make_shared<Kelm::SessionRacing>(
            nullptr, nullptr, discipline, std::vector<std::shared_ptr<Kelm::Rider>>{}, 0,
            Kelm::Weather::Clear, nullptr);
        racing->players.push_back(MakeRider("career-rider", career));
        racing->myStaffScore = staffScore;
        racing->ready = racing->loaded = true;
        // The world holds the ride both as a general session and as a race; both pointers must
        // name the same object. A second call in one test replaces the earlier race.
        world->session = racing;
        world->racingSession = racing;
        return racing;
    }

    // Steps the ride clock by `seconds` in frames of at most 10 s.
    void Ride(double seconds) {
        while (seconds > 0) {
            // The last step takes only what is left, so the span is not overshot: 595 s is 59
            // steps of 10 s and one of 5 s.
            const float step = static_cast<float>(std::min(seconds, 10.0));
            runtime.Step(step);
            seconds -= step;
        }
    }
};

}  // namespace

TEST_F(RunningRide, AGelComesAfterAnIntervalSetByTheStaff) {
    // The interval falls evenly from 900 s at a score of 0 to 600 s at 1, so a score of 0.5 gives
    // 900 - 0.5 × 300 = 750 s.
    struct Case {
        float staffScore;
        double interval;
    } cases[] = {{1.0f, 600.0}, {0.0f, 900.0}, {0.5f, 750.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.staffScore);
        auto racing = Race(Kelm::Discipline::Road, c.staffScore);
        runtime.Step(1.0f);  // the first check starts the interval
        ASSERT_GT(racing->lastGelAvailable, 0);
        const double started = racing->lastGelAvailable;
        Ride(c.interval - 5);
        EXPECT_FALSE(racing->gelAvailable);
        // Single seconds carry the ride from 5 s before the interval's end to 5 s after it, which
        // fixes the gel's arrival to about a second.
        for (int second = 0; second < 10; ++second)
            runtime.Step(1.0f);
        EXPECT_TRUE(racing->gelAvailable);
        // The next interval runs from when the gel came, not from when it is taken.
        EXPECT_NEAR(racing->lastGelAvailable - started, c.interval, 1.5);
        racing->gelAvailable = false;
        // About 5 s of the new interval have already passed, so this ride ends some 15 s before
        // the next gel is due.
        Ride(c.interval - 20);
        EXPECT_FALSE(racing->gelAvailable);
    }
}

TEST_F(RunningRide, NoGelInATimeTrialNorWhilePausedNorWithoutARiderOfTheTeam) {
    auto trial = Race(Kelm::Discipline::TimeTrial, 1.0f);
    Ride(2000);
    EXPECT_FALSE(trial->gelAvailable);

    auto paused = Race(Kelm::Discipline::Road, 1.0f);
    // One running frame starts the interval, so that afterwards only the pause can hold the gel
    // back.
    runtime.Step(1.0f);
    world->Pause();
    Ride(2000);
    EXPECT_FALSE(paused->gelAvailable);
    world->Unpause();

    auto finished = Race(Kelm::Discipline::Road, 1.0f);
    // The team's one rider is done. The unchanged check time below shows that the gel check did
    // not run, not merely that it found nothing due.
    finished->players.front()->riderAI->finished = true;
    const double checked = world->lastGelUpdate;
    Ride(2000);
    EXPECT_FALSE(finished->gelAvailable);
    EXPECT_EQ(finished->lastGelAvailable, 0);
    EXPECT_EQ(world->lastGelUpdate, checked);
}

TEST_F(RunningRide, PauseStopsTheClockAndTheSound) {
    world->Pause();
    EXPECT_TRUE(world->Paused);
    EXPECT_EQ(Engine::Time::TimeScale(), 0.0f);
    EXPECT_TRUE(Engine::AudioListener::pause);
    // This clock runs on scaled time: at a scale of 0 a frame of 1 s adds nothing to it.
    const double before = Engine::Time::TimeSinceStart();
    runtime.Step(1.0f);
    EXPECT_EQ(Engine::Time::TimeSinceStart(), before);
    world->Unpause();
    EXPECT_FALSE(world->Paused);
    EXPECT_EQ(Engine::Time::TimeScale(), 1.0f);
    EXPECT_FALSE(Engine::AudioListener::pause);
}

TEST_F(RunningRide, ANewWorkoutBlockResetsTheBlockAveragesOfEveryRiderOnce) {
    auto workout = std::make_shared<Kelm::Workout>(std::vector<Kelm::WorkoutBlock>(2));
    workout->blocks[0].duration = 600;
    workout->blocks[1].duration = 600;
    auto training = std::make_shared<Kelm::SessionTraining>(
        workout, nullptr, nullptr, Kelm::Discipline::Road,
        std::vector<std::shared_ptr<Kelm::Rider>>{}, 0, Kelm::Weather::Clear);
    Engine::Handle<Player> own = MakeRider("own", career);
    Engine::Handle<Player> mate = MakeRider("mate", career);
    training->players = {own, mate};
    training->myPlayer = own;
    training->ready = training->loaded = true;
    world->session = training;
    world->trainingSession = training;
    own->riderAI->rolledOut = true;
    RiderController& clock = *own->riderController;
    for (const Engine::Handle<Player>& rider : training->players)
        rider->riderController->SetEnabled(false);  // no samples of their own
    // Writes 7 as a marker that a reset to 0 would wipe out.
    auto fill = [&] {
        for (const Engine::Handle<Player>& rider : training->players) {
            rider->riderController->avgPowerCountBlock = 7;
            rider->riderController->avgCadCountBlock = 7;
        }
    };
    // Gives two counts per rider, hence the four values in each comparison.
    auto counts = [&] {
        std::vector<int> found;
        for (const Engine::Handle<Player>& rider : training->players) {
            found.push_back(rider->riderController->avgPowerCountBlock);
            found.push_back(rider->riderController->avgCadCountBlock);
        }
        return found;
    };
    const double start = Engine::Time::TimeSinceStart();
    own->riderAI->StartTime = start;
    clock.TimeElapsedOffset = 590;
    // Lets the first block begin before the markers are written, so that a reset on entering it is
    // not taken for a later one.
    runtime.Step(1.0f);
    fill();
    runtime.Step(1.0f);
    EXPECT_EQ(counts(), std::vector<int>(4, 7)) << "the same block";
    // Moves the own rider past the 600 s of the first block without riding there. The mate's clock
    // is left alone, yet its counts must be reset too.
    clock.TimeElapsedOffset = 605;
    runtime.Step(1.0f);
    EXPECT_EQ(counts(), std::vector<int>(4, 0)) << "the second block began";
    fill();
    runtime.Step(1.0f);
    runtime.Step(1.0f);
    EXPECT_EQ(counts(), std::vector<int>(4, 7)) << "reset once, not every frame";
    EXPECT_FALSE(training->workoutComplete);
}

TEST_F(RunningRide, OpenURLStartsTheBrowserOnlyForWebAddresses) {
    std::vector<std::string> launched;
    // Stands in for the browser and records each address that is let through.
    world->urlLauncher = [&](const std::string& url) {
        launched.push_back(url);
        return true;
    };
    Engine::LogCapture log;
    for (const std::string url :
         {"https://example.org/race?id=1", "HTTP://example.org", "file:///etc/passwd",
          "javascript:alert(1)", "https://example.org/a b", "; rm -rf ~", ""})
        world->OpenURL(url);
    // The scheme is matched whatever its case, and an address with a space is refused even under
    // https.
    EXPECT_EQ(launched,
              (std::vector<std::string>{"https://example.org/race?id=1", "HTTP://example.org"}));
    EXPECT_EQ(log.Count(Engine::LogLevel::Warning, "Refused to open"), 5);
}

TEST_F(RunningRide, ForceHighestLODReachesInactiveGroupsToo) {
    auto root = runtime.CreateObject("Podium");
    auto child = runtime.CreateObject("Hidden");
    child->transform.SetParent(&root->transform);
    // Switched off before the search, so a search over active objects alone would miss its group.
    child->SetActive(false);
    auto own = root->AddComponent<Engine::LODGroup>();
    auto hidden = child->AddComponent<Engine::LODGroup>();
    World::ForceHighestLOD(*root);
    EXPECT_EQ(own->ForcedLevel(), 0);
    EXPECT_EQ(hidden->ForcedLevel(), 0);
}
