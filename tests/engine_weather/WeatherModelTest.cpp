/*
 * Runs the weather and sky controllers on the headless clock and checks the look they write into
 * the render settings. A test states its wish through the shared setting or the controllers' own
 * fields, then steps the runtime, since most effects appear when a frame runs. The controllers
 * ease intensities over transitionSeconds and make their random checks every checkInterval, so the
 * tests count time in frames. Chances of 0 and 1 or a fixed seed keep the outcomes repeatable.
 */
#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "engine/Render/Camera.h"
#include "engine/Render/Light.h"
#include "engine/Render/RenderSettings.h"
#include "engine/Weather/GlobalWeatherController.h"
#include "engine/Weather/SharedTimeAndWeather.h"
#include "engine/Weather/SkyController.h"

using namespace Engine;

namespace {

// A world's weather object: the shared setting, the sky with its sun, the weather. The
// headless clock runs 60 frames a second.
struct WeatherModel : ::testing::Test {
    // Declared first so that it is destroyed last, after the handles into it.
    Runtime runtime;
    Handle<SharedTimeAndWeather> shared;
    Handle<SkyController> sky;
    Handle<GlobalWeatherController> weather;
    Handle<Light> sun;

    void SetUp() override {
        auto object = runtime.CreateObject("Weather");
        shared = object->AddComponent<SharedTimeAndWeather>();
        auto sunObject = runtime.CreateObject("Sun", &object->transform);
        sun = sunObject->AddComponent<Light>();
        sky = object->AddComponent<SkyController>();
        weather = object->AddComponent<GlobalWeatherController>();
        // One check a second and a transition of ten keep the expected numbers simple: a second of
        // easing is a tenth.
        weather->checkInterval = 1;
        weather->transitionSeconds = 10;
    }

    // Adding a half rounds to the nearest frame, so 1.05 seconds gives 63 frames even if the
    // product comes out slightly low.
    void RunSeconds(float seconds) { runtime.RunFrames(static_cast<int>(seconds * 60 + 0.5f)); }
    // Looks the settings up on each call, so it follows whichever are found now. The result is a
    // reference: copy a colour from it before stepping if the old value is needed.
    const RenderSettings& Look() { return *runtime.FindObjectOfType<RenderSettings>(); }
};

// Alpha is not compared.
bool SameColour(const Color& a, const Color& b) {
    return std::abs(a.r - b.r) < 1e-4f && std::abs(a.g - b.g) < 1e-4f &&
           std::abs(a.b - b.b) < 1e-4f;
}

TEST_F(WeatherModel, TheClockWrapsIntoADayAndMovesTheSun) {
    // Hours wrap round the day and surplus minutes carry over: 9:75 is 10:15. The elevations fit
    // 60 * sin((hour - 6) / 24 * 360 degrees); for 10:15 that is 60 * sin(63.75) = 53.8.
    struct Case {
        int hour, minute;
        int shownHour, shownMinute;
        float elevation;
    } cases[] = {
        {12, 0, 12, 0, 60},       {6, 0, 6, 0, 0},        {18, 0, 18, 0, 0},
        {0, 0, 0, 0, -60},        {23, 59, 23, 59, -60},  {25, 10, 1, 10, -57.2f},
        {-1, 30, 23, 30, -59.5f}, {9, 75, 10, 15, 53.8f},
    };
    for (const Case& c : cases) {
        sky->SetTimeOfDay(c.hour, c.minute);
        // Time and elevation are read without a step, so both must follow the call at once.
        EXPECT_EQ(sky->hour, c.shownHour) << c.hour << ":" << c.minute;
        EXPECT_EQ(sky->minute, c.shownMinute) << c.hour << ":" << c.minute;
        EXPECT_NEAR(sky->SunElevation(), c.elevation, 0.5f) << c.hour << ":" << c.minute;
    }
}

TEST_F(WeatherModel, TheSkyShowsTheTimeOfDayOnceUpdated) {
    sky->SetTimeOfDay(12, 0);
    sky->UpdateSky();
    EXPECT_TRUE(SameColour(Look().skyColor, sky->daySkyColor));
    EXPECT_NEAR(sun->intensity, 1, 1e-5f);
    // The sun stands 60 degrees high at noon, so its downward part is about sin(60) = 0.87.
    EXPECT_GT(-sun->transform->Forward().y, 0.8f) << "the noon sun shines down";

    sky->SetTimeOfDay(0, 0);
    EXPECT_TRUE(SameColour(Look().skyColor, sky->daySkyColor)) << "not shown before the update";
    sky->UpdateSky();
    EXPECT_TRUE(SameColour(Look().skyColor, sky->nightSkyColor));
    EXPECT_EQ(sun->intensity, 0);
    EXPECT_TRUE(SameColour(Look().ambientLight, sky->nightAmbient));
}

TEST_F(WeatherModel, SharedPrecipitationFallsAndEasesInAndOut) {
    shared->Set(9, 45, true, false);
    runtime.Step();
    EXPECT_TRUE(weather->Raining()) << "forced, though rain is not allowed here";
    RunSeconds(5);
    // Five of the ten transition seconds give one half; the tolerance covers the extra frame
    // stepped above.
    EXPECT_NEAR(weather->RainIntensity(), 0.5f, 0.02f);
    EXPECT_TRUE(Look().fog);
    RunSeconds(10);
    // Fifteen seconds are past the transition, and the rain stops at its set level instead of
    // growing on.
    EXPECT_NEAR(weather->RainIntensity(), weather->precipitationLevel, 1e-5f);
    EXPECT_NEAR(weather->Overcast(), 1, 1e-5f);
    EXPECT_NEAR(Look().fogEndDistance, weather->wetFogEnd, 1e-3f);

    shared->Set(9, 45, false, false);
    // Seven seconds must be enough to clear rain, clouds and fog, so the fall may not take the
    // full ten.
    RunSeconds(7);
    EXPECT_FALSE(weather->Raining());
    EXPECT_NEAR(weather->RainIntensity(), 0, 1e-5f);
    EXPECT_FALSE(Look().fog);
    EXPECT_NEAR(Look().fogEndDistance, weather->clearFogEnd, 1e-3f);
}

TEST_F(WeatherModel, AllowedPrecipitationIsDrawnWhenSwitchedOn) {
    struct Case {
        bool rain, snow;
        float chance;
        bool raining, snowing;
    } cases[] = {
        {true, false, 1, true, false},
        {false, true, 1, false, true},
        {true, true, 0, false, false},
        {false, false, 1, false, false},
    };
    for (const Case& c : cases) {
        // The draw happens when precipitation is switched on. Each case therefore starts with a
        // dry frame; without it a case could inherit the weather of the one before.
        weather->rain = false;
        weather->snow = false;
        runtime.Step();
        // The chance has to be in place before the step that makes the draw.
        weather->precipitationChance = c.chance;
        weather->rain = c.rain;
        weather->snow = c.snow;
        runtime.Step();
        EXPECT_EQ(weather->Raining(), c.raining) << c.rain << c.snow << c.chance;
        EXPECT_EQ(weather->Snowing(), c.snowing) << c.rain << c.snow << c.chance;
    }
}

TEST_F(WeatherModel, TheSameSeedDrawsTheSameWeather) {
    auto drawn = [this](std::uint64_t seed) {
        std::vector<bool> outcomes;
        weather->Seed(seed);
        for (int i = 0; i < 16; ++i) {
            // Even rounds switch rain on and odd ones off, so 16 rounds make 8 fresh draws. The
            // last round leaves it off, so a second call starts from the same state.
            weather->rain = (i % 2) == 0;
            runtime.Step();
            if (weather->rain)
                outcomes.push_back(weather->Raining());
        }
        return outcomes;
    };
    const auto first = drawn(42);
    EXPECT_EQ(drawn(42), first);
    // Eight even draws agree in 2 of 256 cases, and the fixed seed makes the answer the same on
    // each run.
    EXPECT_NE(std::count(first.begin(), first.end(), true), 0) << "an even chance rains";
    EXPECT_NE(std::count(first.begin(), first.end(), false), 0) << "and stays dry";
}

TEST_F(WeatherModel, ThunderStrikesOnlyWhileItRains) {
    weather->thunderChance = 1;
    RunSeconds(3);
    EXPECT_EQ(weather->ThunderStrikes(), 0) << "dry";

    // Checks fall a second apart from the moment the rain is switched on.
    shared->Set(20, 0, true, false);
    // The check comes at one second. The remaining 0.05 are three frames, so the flash has barely
    // faded.
    RunSeconds(1.05f);
    EXPECT_EQ(weather->ThunderStrikes(), 1);
    EXPECT_GT(weather->ThunderFlash(), 0.7f);
    // A copy, because the settings behind Look change with the next frames.
    const Color flashed = Look().skyColor;
    RunSeconds(0.5f);
    EXPECT_EQ(weather->ThunderFlash(), 0);
    EXPECT_GT(flashed.r, Look().skyColor.r + 0.2f) << "the flash lights the sky";
    RunSeconds(2);
    // 3.55 seconds of rain hold checks at 1, 2 and 3 seconds.
    EXPECT_EQ(weather->ThunderStrikes(), 3);

    weather->thunderChance = 0;
    RunSeconds(3);
    EXPECT_EQ(weather->ThunderStrikes(), 3);
}

TEST_F(WeatherModel, ASnowStormComesOnlyWhileItSnows) {
    weather->snowStormChance = 1;
    // With no transition time an intensity reaches its target within one step.
    weather->transitionSeconds = 0;
    RunSeconds(2);
    EXPECT_FALSE(weather->SnowStorm());

    shared->Set(9, 0, false, true);
    runtime.Step();
    EXPECT_NEAR(weather->SnowIntensity(), weather->precipitationLevel, 1e-5f);
    RunSeconds(1);
    EXPECT_TRUE(weather->SnowStorm());
    // A storm lifts the snowfall from its usual level to the full 1.
    EXPECT_EQ(weather->SnowIntensity(), 1);

    weather->snowStormChance = 0;
    // The next check ends the storm once its chance is 0, while the snow goes on.
    RunSeconds(1);
    EXPECT_FALSE(weather->SnowStorm());
    EXPECT_NEAR(weather->SnowIntensity(), weather->precipitationLevel, 1e-5f);
}

TEST_F(WeatherModel, RainCoversTheSky) {
    sky->SetTimeOfDay(12, 0);
    sky->UpdateSky();
    weather->transitionSeconds = 0;
    // Copied before the rain is set, since the step below overwrites the settings.
    const Color clear = Look().skyColor;
    shared->Set(12, 0, true, false);
    runtime.Step();
    const Color wet = Look().skyColor;
    EXPECT_LT(wet.b, clear.b - 0.2f) << "grey instead of blue";
    EXPECT_TRUE(SameColour(Look().fogColor, wet));
}

// The weather writes into the scene's first live render settings, kept between frames: when
// those go out of play, the next live ones take the look.
TEST_F(WeatherModel, TheLookFollowsTheLiveRenderSettings) {
    shared->Set(9, 45, true, false);
    // Long enough for the rain to settle, so from here on each frame writes fog into the settings
    // in use.
    RunSeconds(20);
    Handle<RenderSettings> first = runtime.FindObjectOfType<RenderSettings>();
    ASSERT_TRUE(first && first->fog);
    auto spare = runtime.CreateObject("Spare")->AddComponent<RenderSettings>();
    auto third = runtime.CreateObject("Third")->AddComponent<RenderSettings>();
    // Clears the fog in all the settings, runs one frame and sees where it comes back: just the
    // expected ones may have it. Destroyed settings read as null and are skipped.
    auto lookIn = [&](const Handle<RenderSettings>& settings, const char* what) {
        for (const Handle<RenderSettings>& s : {first, spare, third}) {
            if (s)
                s->fog = false;
        }
        runtime.Step();
        for (const Handle<RenderSettings>& s : {first, spare, third}) {
            if (s)
                EXPECT_EQ(s->fog, s == settings) << what << ": " << s->gameObject->name;
        }
    };
    lookIn(first, "the first settings take the look");
    runtime.Destroy(*first);
    runtime.Step();
    lookIn(spare, "the first ones destroyed");
    spare->gameObject->SetActive(false);
    lookIn(third, "the spare ones inactive");
    spare->gameObject->SetActive(true);
    lookIn(spare, "the spare ones active again");
    // Unlike the first destruction, no step follows before the check, so the weather has to pass
    // over settings whose object is still being removed.
    runtime.Destroy(*spare->gameObject);
    lookIn(third, "the spare ones' object on its way out");
}

TEST_F(WeatherModel, WindBlowsFromItsDirection) {
    // The direction is a fraction of a full turn: 0 points along +z and a quarter along +x, with
    // the speed as the length.
    struct Case {
        float direction;
        Vector3 wind;
    } cases[] = {{0, {0, 0, 2}}, {0.25f, {2, 0, 0}}, {0.5f, {0, 0, -2}}, {0.75f, {-2, 0, 0}}};
    weather->windSpeed = 2;
    for (const Case& c : cases) {
        weather->windDirection = c.direction;
        EXPECT_LT(Vector3::Distance(weather->WindVector(), c.wind), 1e-4f) << c.direction;
    }
}

TEST_F(WeatherModel, TheFollowedObjectReadsAsNoneOnceGone) {
    auto cameraObject = runtime.CreateObject("Master Camera");
    auto camera = cameraObject->AddComponent<Camera>();
    weather->SetFollowTarget(camera->transform);
    weather->cloudCamera = camera;
    EXPECT_EQ(weather->FollowedObject(), cameraObject.Get());
    runtime.Destroy(*cameraObject);
    // The handles are checked after a step, which completes the destruction; they then read as
    // null and do not dangle.
    runtime.Step();
    EXPECT_EQ(weather->FollowedObject(), nullptr);
    EXPECT_EQ(weather->cloudCamera.Get(), nullptr);
    weather->SetFollowTarget(nullptr);
    EXPECT_FALSE(weather->followTarget);
}

TEST_F(WeatherModel, TheSharedSettingWrapsAndTellsItsListener) {
    int told = 0;
    // The listener runs inside Set, without a step, and already sees 24:05 wrapped to 0:05.
    shared->onChanged = [&told](const SharedTimeAndWeather& setting) {
        ++told;
        EXPECT_EQ(setting.hour, 0);
        EXPECT_EQ(setting.minute, 5);
        EXPECT_TRUE(setting.snow);
    };
    shared->Set(24, 5, false, true);
    EXPECT_EQ(told, 1);
}

TEST_F(WeatherModel, ASecondControllerGivesWay) {
    auto second = runtime.CreateObject("Weather 2");
    second->AddComponent<GlobalWeatherController>();
    second->AddComponent<SkyController>();
    runtime.Step();
    EXPECT_EQ(GlobalWeatherController::Instance(), weather.Get());
    EXPECT_EQ(SkyController::Instance(), sky.Get());
    // The later controllers take their whole object with them, while the first ones stay the
    // instances.
    EXPECT_FALSE(second);
}

}  // namespace
