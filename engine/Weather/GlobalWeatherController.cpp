/*
 * Draws rain, snow, storms and thunder by chance and eases their intensities over time. Update
 * compares the allowed and forced switches with those it last acted on, draws precipitation anew
 * when one changed, runs the checks that have come due, fades the flash and then moves the
 * intensities. LateUpdate passes the result on to Atmosphere. The chances share one random source,
 * so the number and order of draws decide what a seeded run shows.
 */
#include "engine/Weather/GlobalWeatherController.h"

#include <algorithm>
#include <cmath>

#include "engine/Core/HandleCodec.h"
#include "engine/Core/MathCodecs.h"
#include "engine/Core/Runtime.h"
#include "engine/Core/Singleton.h"
#include "engine/Core/Time.h"
#include "engine/Core/Transform.h"
#include "engine/Math/Mathf.h"
#include "engine/Render/Camera.h"
#include "engine/Render/RenderSettings.h"
#include "engine/Weather/Atmosphere.h"
#include "engine/Weather/SharedTimeAndWeather.h"

namespace Engine {

namespace {

float MoveTowards(float current, float target, float step) {
    // Landing exactly on the target within one step prevents overshoot: 0.5 towards 0.6 with a
    // step of 0.2 gives 0.6.
    if (std::abs(target - current) <= step)
        return target;
    return current + (target > current ? step : -step);
}

}  // namespace

void GlobalWeatherController::Reflect(TypeBuilder<GlobalWeatherController>& t) {
    t.Field("windSpeed", &GlobalWeatherController::windSpeed)
        .Field("windDirection", &GlobalWeatherController::windDirection)
        .Field("snowStormChance", &GlobalWeatherController::snowStormChance)
        .Field("thunderChance", &GlobalWeatherController::thunderChance)
        .Field("rain", &GlobalWeatherController::rain)
        .Field("snow", &GlobalWeatherController::snow)
        .Field("precipitationChance", &GlobalWeatherController::precipitationChance)
        .Field("precipitationLevel", &GlobalWeatherController::precipitationLevel)
        .Field("checkInterval", &GlobalWeatherController::checkInterval)
        .Field("transitionSeconds", &GlobalWeatherController::transitionSeconds)
        .Field("thunderFlashSeconds", &GlobalWeatherController::thunderFlashSeconds)
        .Field("clearFogEnd", &GlobalWeatherController::clearFogEnd)
        .Field("wetFogEnd", &GlobalWeatherController::wetFogEnd)
        .Field("fogColor", &GlobalWeatherController::fogColor)
        .Field("followTarget", &GlobalWeatherController::followTarget)
        .Field("cloudCamera", &GlobalWeatherController::cloudCamera);
}

void GlobalWeatherController::Awake() {
    // A controller that fails to claim the instance stops here and neither ensures settings nor
    // seeds its source.
    if (!ClaimSingleton(instance, *this))
        return;
    look = Atmosphere::EnsureSettings(*gameObject).SelfAs<RenderSettings>();
    // A seeded run draws the same weather.
    random.Seed(Runtime::Current().Random().NextRaw());
}

void GlobalWeatherController::SetFollowTarget(const Transform* target) {
    followTarget = target != nullptr ? target->gameObject->Self() : Handle<GameObject>();
}

float GlobalWeatherController::Overcast() const {
    // Steady precipitation covers the sky fully.
    const float wet = std::max(rainIntensity, snowIntensity);
    // With a level of 0.6, an intensity of 0.3 covers half the sky, and a storm's 1 is clamped to
    // full cover. A level of zero would divide by zero, so the intensity is used as it is.
    return Mathf::Clamp01(precipitationLevel > 0 ? wet / precipitationLevel : wet);
}

Vector3 GlobalWeatherController::WindVector() const {
    // Sine goes to x and cosine to z, so 0 blows along +z and 0.25 along +x.
    const float angle = windDirection * 2.0f * Mathf::PI;
    return Vector3(std::sin(angle), 0, std::cos(angle)) * windSpeed;
}

void GlobalWeatherController::DrawPrecipitation(bool forcedRain, bool forcedSnow) {
    // Both draws are always made, so one switch does not shift the other's outcome.
    const bool rainDrawn = random.Value01() < precipitationChance;
    const bool snowDrawn = random.Value01() < precipitationChance;
    // A forced kind falls even when it is not allowed here; the chance matters only to an allowed
    // one.
    raining = forcedRain || (rain && rainDrawn);
    snowing = forcedSnow || (snow && snowDrawn);
    if (!snowing)
        snowStorm = false;
}

void GlobalWeatherController::Check() {
    // Both numbers are drawn whether or not anything falls, so each check uses up the same amount
    // of the random sequence. A running storm is decided anew too, and ends at the first check
    // that misses its chance.
    const bool storm = random.Value01() < snowStormChance;
    const bool strike = random.Value01() < thunderChance;
    snowStorm = snowing && storm;
    if (raining && strike) {
        thunderFlash = 1;
        ++thunderStrikes;
    }
}

void GlobalWeatherController::Update() {
    const SharedTimeAndWeather* shared = SharedTimeAndWeather::Instance();
    const bool forcedRain = shared != nullptr && shared->rain;
    const bool forcedSnow = shared != nullptr && shared->snow;
    // `applied` is false until the first Update, which therefore makes a draw whatever the
    // switches say. Later draws need a changed switch; otherwise precipitation would be redrawn
    // every frame.
    if (!applied || rain != appliedRain || snow != appliedSnow || forcedRain != appliedForcedRain ||
        forcedSnow != appliedForcedSnow) {
        applied = true;
        appliedRain = rain;
        appliedSnow = snow;
        appliedForcedRain = forcedRain;
        appliedForcedSnow = forcedSnow;
        DrawPrecipitation(forcedRain, forcedSnow);
        sinceCheck = 0;
    }

    const float dt = Time::DeltaTime();
    if (checkInterval > 0) {
        sinceCheck += dt;
        // A long frame catches up on each check it covered: 65 seconds at an interval of 30 run
        // two and carry 5 over. The test for a positive interval keeps this loop from running
        // forever.
        while (sinceCheck >= checkInterval) {
            sinceCheck -= checkInterval;
            Check();
        }
    }
    // This runs after the checks, so a new strike already loses this frame's share: 0.05 of 0.25
    // seconds leaves 0.8.
    thunderFlash =
        thunderFlashSeconds > 0 ? std::max(0.0f, thunderFlash - dt / thunderFlashSeconds) : 0.0f;

    const float rainTarget = raining ? precipitationLevel : 0.0f;
    const float snowTarget = snowing ? (snowStorm ? 1.0f : precipitationLevel) : 0.0f;
    if (transitionSeconds <= 0) {
        rainIntensity = rainTarget;
        snowIntensity = snowTarget;
    } else {
        // `transitionSeconds` is the time for a change of 1, so at 10 seconds rain reaches a level
        // of 0.6 after 6.
        const float step = dt / transitionSeconds;
        rainIntensity = MoveTowards(rainIntensity, rainTarget, step);
        snowIntensity = MoveTowards(snowIntensity, snowTarget, step);
    }
}

void GlobalWeatherController::LateUpdate() {
    Atmosphere::Apply(sceneLook);
}

TAVRIN_REGISTER_COMPONENT(GlobalWeatherController);

}  // namespace Engine
