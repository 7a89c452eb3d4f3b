/*
 * Sends a session's weather, wind and time of day through the world's SetupWeather and
 * UpdateWeather and reads the outcome from the shared settings, the sky and the weather
 * controller. Ride only stores the session in the world, so nothing reaches the components until
 * one of the two calls is made. SetupWeather applies a session that is not loaded yet, while
 * UpdateWeather waits for the loaded flag.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Scripts/World/SessionRacing.h"
#include "Scripts/World/SessionTraining.h"
#include "WorldFixture.h"
#include "engine/Weather/GlobalWeatherController.h"
#include "engine/Weather/SharedTimeAndWeather.h"
#include "engine/Weather/SkyController.h"

namespace {

// The world with a world scene's weather object, and a session to apply.
struct WorldWeather : WorldFixture {
    // All three components sit on one object, so destroying the object of one of them removes the
    // other two as well.
    Engine::Handle<Engine::SharedTimeAndWeather> shared;
    Engine::Handle<Engine::SkyController> sky;
    Engine::Handle<Engine::GlobalWeatherController> controller;

    void SetUp() override {
        WorldFixture::SetUp();
        auto object = runtime.CreateObject("Weather");
        shared = object->AddComponent<Engine::SharedTimeAndWeather>();
        sky = object->AddComponent<Engine::SkyController>();
        controller = object->AddComponent<Engine::GlobalWeatherController>();
    }

    // Replaces the world's session and returns it, so that a test can change it afterwards. The
    // time of day is in seconds from midnight: 32400 is 9:00.
    std::shared_ptr<Kelm::Session> Ride(float timeOfDay, Kelm::Weather weather, float windSpeed = 0,
                                        float windAngle = 0) {
        auto session = std::make_shared<Kelm::SessionTraining>(
            nullptr, nullptr, nullptr, Kelm::Discipline::Road,
            std::vector<std::shared_ptr<Kelm::Rider>>{}, timeOfDay, weather);
        session->windSpeed = windSpeed;
        session->windAngle = windAngle;
        world->session = session;
        return session;
    }
};

TEST_F(WorldWeather, EachSettingReachesTheSharedSettingAndTheWeather) {
    // The shared flags tell what is forced, the controller's flags what may happen. Random differs
    // between them: nothing is forced, rain is allowed and snow is not.
    struct Case {
        Kelm::Weather weather;
        bool sharedRain, sharedSnow;
        bool rainAllowed, snowAllowed;
    } cases[] = {
        {Kelm::Weather::Clear, false, false, false, false},
        {Kelm::Weather::Rain, true, false, true, false},
        {Kelm::Weather::Snow, false, true, false, true},
        {Kelm::Weather::Random, false, false, true, false},
    };
    for (const Case& c : cases) {
        const std::string name = EnumName(c.weather).value();
        Ride(32400, c.weather, 36, 90);
        world->SetupWeather();
        EXPECT_EQ(shared->rain, c.sharedRain) << name;
        EXPECT_EQ(shared->snow, c.sharedSnow) << name;
        EXPECT_EQ(controller->rain, c.rainAllowed) << name;
        EXPECT_EQ(controller->snow, c.snowAllowed) << name;
        // The wind of 36 comes out as 36 * 0.09 / 3.6 = 0.9, and the angle of 90 as 0.25, a
        // quarter of 360. Wind and both chances are expected to be the same for all four settings.
        EXPECT_NEAR(controller->windSpeed, 36 * 0.09f / 3.6f, 1e-6f) << name;
        EXPECT_NEAR(controller->windDirection, 0.25f, 1e-6f) << name;
        EXPECT_NEAR(controller->snowStormChance, 0.02f, 1e-7f) << name;
        EXPECT_NEAR(controller->thunderChance, 0.04f, 1e-7f) << name;
    }
}

TEST_F(WorldWeather, TheTimeOfDayIsWholeHoursAndMinutes) {
    // Seconds are dropped, not rounded: 35130 is 9 * 3600 + 45 * 60 + 30 and gives 9:45. A full
    // day wraps to 0:00, and -60 wraps back to 23:59. NaN and infinity have no place in a day and
    // count as midnight.
    struct Case {
        float timeOfDay;
        int hour, minute;
    } cases[] = {
        {0, 0, 0},
        {35130, 9, 45},  // 9:45:30
        {86399, 23, 59},
        {86400, 0, 0},
        {-60, 23, 59},
        {std::numeric_limits<float>::quiet_NaN(), 0, 0},
        {std::numeric_limits<float>::infinity(), 0, 0},
    };
    for (const Case& c : cases) {
        Ride(c.timeOfDay, Kelm::Weather::Clear);
        // A new capture for each case keeps the log line of an earlier case from satisfying the
        // check. The minutes are not padded, so midnight is logged as 0:0.
        Engine::LogCapture log;
        world->SetupWeather();
        EXPECT_EQ(sky->hour, c.hour) << c.timeOfDay;
        EXPECT_EQ(sky->minute, c.minute) << c.timeOfDay;
        EXPECT_EQ(shared->hour, c.hour) << c.timeOfDay;
        EXPECT_EQ(shared->minute, c.minute) << c.timeOfDay;
        EXPECT_TRUE(log.Contains("Set up weather: Clear, TIME OF DAY: " + std::to_string(c.hour) +
                                 ":" + std::to_string(c.minute)))
            << c.timeOfDay;
    }
}

TEST_F(WorldWeather, RainForcedRainsAndRandomIsDrawnFromTheSeed) {
    // The order matters. The weather is first set dry and stepped, so that rain from the previous
    // call cannot carry over. The seed goes in before the setup, so that the draw starts from it,
    // and one more step lets the controller act before it is asked.
    auto rainingAfterLoad = [this](Kelm::Weather weather, std::uint64_t seed) {
        controller->rain = false;
        shared->Set(9, 0, false, false);
        runtime.Step();
        controller->Seed(seed);
        Ride(32400, weather);
        world->SetupWeather();
        runtime.Step();
        return controller->Raining();
    };
    int wet = 0;
    for (std::uint64_t seed = 1; seed <= 12; ++seed) {
        EXPECT_TRUE(rainingAfterLoad(Kelm::Weather::Rain, seed)) << seed;
        EXPECT_FALSE(rainingAfterLoad(Kelm::Weather::Clear, seed)) << seed;
        // The same seed is run twice and must give the same answer, which shows that the draw
        // depends on nothing left over from the first run.
        const bool random = rainingAfterLoad(Kelm::Weather::Random, seed);
        EXPECT_EQ(rainingAfterLoad(Kelm::Weather::Random, seed), random) << "seed " << seed;
        wet += random ? 1 : 0;
    }
    // Between 1 and 11 wet runs out of 12 rules out a Random that is fixed to either outcome.
    EXPECT_GT(wet, 0) << "Random sometimes rains";
    EXPECT_LT(wet, 12) << "and sometimes stays dry";
}

TEST_F(WorldWeather, WithoutAWeatherControllerTheSkyIsStillSet) {
    // The old sky goes with the controller's object, so a new one is made on an object of its own.
    // The ride's 45900 seconds are 12 * 3600 + 45 * 60, hence 12:45.
    runtime.Destroy(*controller->gameObject);
    runtime.Step();
    sky = runtime.CreateObject("Sky")->AddComponent<Engine::SkyController>();
    Ride(45900, Kelm::Weather::Rain);
    Engine::LogCapture log;
    world->SetupWeather();
    EXPECT_EQ(sky->hour, 12);
    EXPECT_EQ(sky->minute, 45);
    EXPECT_EQ(log.Count(Engine::LogLevel::Error, "weather controller"), 1);
}

TEST_F(WorldWeather, NewConditionsApplyOnlyToALoadedSession) {
    auto session = Ride(32400, Kelm::Weather::Clear);
    world->SetupWeather();
    // The session changes after it was applied at 9:00. It is not loaded, so the first update must
    // leave the old weather and hour in place; 64800 seconds are 18:00.
    session->weather = Kelm::Weather::Snow;
    session->timeOfDay = 64800;
    world->UpdateWeather();
    EXPECT_FALSE(controller->snow);
    EXPECT_EQ(sky->hour, 9);

    session->loaded = true;
    world->UpdateWeather();
    EXPECT_TRUE(controller->snow);
    EXPECT_TRUE(shared->snow);
    EXPECT_EQ(sky->hour, 18);

    // Without a session the sky keeps the hour that was applied last.
    world->session.reset();
    world->UpdateWeather();  // no session: nothing to apply
    EXPECT_EQ(sky->hour, 18);
}

}  // namespace
